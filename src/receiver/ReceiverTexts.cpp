#include "receiver/ReceiverTexts.h"

#include "text/Gbk.h"

namespace korvel::receiver::texts {

const std::string& notice() {
    static const std::string t = text::utf8ToGbk("提示");
    return t;
}

std::string deviceMayTypeQuestion(const std::string& gbkDeviceId) {
    static const std::string head = text::utf8ToGbk("新设备 ");
    static const std::string tail = text::utf8ToGbk(" 请求输入条码，是否允许？");
    return head + gbkDeviceId + tail;
}

}  // namespace korvel::receiver::texts
