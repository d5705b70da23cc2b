#include "check/ListLimits.h"

namespace korvel::check {

const std::string& tooManyRows() {
    static const std::string text = "列表超过1048576行";
    return text;
}

const std::string& barcodeTooLong() {
    static const std::string text = "列表中有超过8 KiB的条码";
    return text;
}

const std::string& notAFile() {
    static const std::string text = "不是普通文件";
    return text;
}

const std::string& outOfMemory() {
    static const std::string text = "读取列表所需的内存超过限制";
    return text;
}

const std::string& tookTooLong() {
    static const std::string text = "读取列表超时";
    return text;
}

bool isListRefusal(const std::string& reason) {
    return reason == tooManyRows() || reason == barcodeTooLong() || reason == notAFile() ||
           reason == outOfMemory() || reason == tookTooLong();
}

}  // namespace korvel::check
