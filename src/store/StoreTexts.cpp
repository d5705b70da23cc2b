#include "store/StoreTexts.h"

#include "text/Gbk.h"

namespace korvel::store::texts {
// Source files are UTF-8; the program's texts are GBK, converted once.
#define KORVEL_GBK_TEXT(name, utf8)                             \
    const std::string& name() {                                 \
        static const std::string value = text::utf8ToGbk(utf8); \
        return value;                                           \
    }

KORVEL_GBK_TEXT(placeholder, "输入条码点击搜索或添加")
KORVEL_GBK_TEXT(interceptSuffix, "||拦截标记")
KORVEL_GBK_TEXT(appPrefix, "来自APP[Korvel]:")
KORVEL_GBK_TEXT(addingRecords, "正在增加记录(")
KORVEL_GBK_TEXT(addingSeparator, ")：")
KORVEL_GBK_TEXT(batchFailed, "添加记录失败。\r\n错误信息：")
KORVEL_GBK_TEXT(systemNotice, "系统提示")
KORVEL_GBK_TEXT(journalFallback, "历史数据库未能使用预写日志，改用普通日志（较慢）：")
KORVEL_GBK_TEXT(buildingSearchIndex, "正在建立搜索索引：")

#undef KORVEL_GBK_TEXT

}  // namespace korvel::store::texts
