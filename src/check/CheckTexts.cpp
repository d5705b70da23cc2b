#include "check/CheckTexts.h"

#include "text/Gbk.h"

namespace korvel::check::texts {
// Source files are UTF-8; the program's texts are GBK, converted once.
#define KORVEL_GBK_TEXT(name, utf8)                             \
    const std::string& name() {                                 \
        static const std::string value = text::utf8ToGbk(utf8); \
        return value;                                           \
    }

KORVEL_GBK_TEXT(scanned, "已扫")
KORVEL_GBK_TEXT(notScanned, "未扫")
KORVEL_GBK_TEXT(traceLine, "\r\n_定制_是否已扫功能_过程_初始化界面结束")
KORVEL_GBK_TEXT(onlyExcel, "仅支持拖入Excel格式文件")
KORVEL_GBK_TEXT(openFailed,
                "打开文件失败，可能是文件被占用，也可能WPS/Excel版本不匹配。若重启电脑无效，"
                "建议使用推荐版本WPS。\r\n\r\nWPS教育版（无广告）备用下载地址：")
KORVEL_GBK_TEXT(resultsName, "已扫状态导出")
KORVEL_GBK_TEXT(
    instructions,
    "导入数据\r\n方式1：将表格文件拖到上面（格式为条码在表格文件的第2列,从第2行开始）\r\n"
    "方式2：复制条码后点击下方粘贴按钮（格式为每行一个条码）")

#undef KORVEL_GBK_TEXT

const std::string& header(int column) {
    static const std::string names[4] = {text::utf8ToGbk("序号"), text::utf8ToGbk("条码值"),
                                         text::utf8ToGbk("已扫状态"), text::utf8ToGbk("备注")};
    return names[column & 3];
}

}  // namespace korvel::check::texts
