#include "export/ExportTexts.h"

#include "text/Gbk.h"

namespace korvel::exporting::texts {
// Source files are UTF-8; the program's texts are GBK, converted once.
#define KORVEL_GBK_TEXT(name, utf8)                             \
    const std::string& name() {                                 \
        static const std::string value = text::utf8ToGbk(utf8); \
        return value;                                           \
    }

KORVEL_GBK_TEXT(allRecordsName, "PC端所有记录")
KORVEL_GBK_TEXT(exported, "导出成功!")
KORVEL_GBK_TEXT(exportFailedTitle, "导出失败")
KORVEL_GBK_TEXT(exporting, "正在导出，请稍候......")
KORVEL_GBK_TEXT(reminder, "提醒")
KORVEL_GBK_TEXT(textFallbackNote,
                ".xls格式文件创建失败，将使用.csv格式替代，可正常使用WPS/Excel打开。\r\n\r\n"
                "WPS教育版（无广告）备用下载地址：")
KORVEL_GBK_TEXT(workbookFilter, "Excel 工作簿 (*.xlsx)")
KORVEL_GBK_TEXT(textFilter, "CSV (*.csv)")

#undef KORVEL_GBK_TEXT

const std::string& recordHeader(int column) {
    static const std::string names[4] = {text::utf8ToGbk("序号"), text::utf8ToGbk("日期"),
                                         text::utf8ToGbk("时间"), text::utf8ToGbk("条码")};
    return names[column & 3];
}

}  // namespace korvel::exporting::texts
