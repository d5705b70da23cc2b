#include "input/GbkText.h"

#include "text/Gbk.h"

namespace korvel::input {

const std::string& enhancedOnConfirmation() {
    static const std::string s = text::utf8ToGbk("增强输入开启成功");
    return s;
}

const std::string& enhancedHelpText() {
    static const std::string s = text::utf8ToGbk(
        "【功能】 增强输入\r\n"
        "【简介】 增强输入一般无需开启，仅作为个别软件无法自动输入情况的补充方案。\r\n"
        "【开启方式】 鼠标点击输入条码的地方，按键盘上的Home键即可开启。无需点击本程序。");
    return s;
}

const std::string& enhancedHelpTitle() {
    static const std::string s = text::utf8ToGbk("使用说明");
    return s;
}

}  // namespace korvel::input
