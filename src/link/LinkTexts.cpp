#include "link/LinkTexts.h"

#include "text/Gbk.h"

namespace korvel::link {

std::string gbk(std::string_view utf8) { return text::utf8ToGbk(utf8); }

namespace reply {
#define KORVEL_REPLY(name, utf8, wait)         \
    const Reply& name() {                      \
        static const Reply r{gbk(utf8), wait}; \
        return r;                              \
    }
KORVEL_REPLY(loginIn, "loginin", 1)
KORVEL_REPLY(wrongKey, "密码错误", 1)
KORVEL_REPLY(countMismatch, "不匹配", 1)
KORVEL_REPLY(success, "success", 1)
KORVEL_REPLY(successDel, "success_del", 1)
KORVEL_REPLY(failDel, "fail_del", 1)
KORVEL_REPLY(uploadContinue, "upload_alldata_continue", 5)
KORVEL_REPLY(uploadDone, "success_upload_alldata", 5)
KORVEL_REPLY(uploadChanged, "upload_changed", 5)
KORVEL_REPLY(requestUploadAll, "upload_alldata", 1)
KORVEL_REPLY(loginOut, "loginout", 1)
#undef KORVEL_REPLY
}  // namespace reply

namespace texts {
#define KORVEL_TEXT(name, utf8)                 \
    const std::string& name() {                 \
        static const std::string t = gbk(utf8); \
        return t;                               \
    }
KORVEL_TEXT(saveFailed, "扫描成功但电脑上保存失败")
KORVEL_TEXT(deletedMark, ", （删除记录：）")
KORVEL_TEXT(fetchingRecords, "正在获取记录(")
KORVEL_TEXT(fetchingChanges, "正在获取修改记录(")
KORVEL_TEXT(fetchingTail, ")：")
KORVEL_TEXT(fetchDone, "获取设备记录完毕")
KORVEL_TEXT(uploadTooLarge, "上传数据过大，已放弃")
#undef KORVEL_TEXT
}  // namespace texts

}  // namespace korvel::link
