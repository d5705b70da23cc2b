#include "input/Pace.h"

#include "text/Gbk.h"

namespace korvel::input {

std::optional<int> paceFromText(std::string_view text) {
    if (text.empty() || text.size() > 9) return std::nullopt;  // 9 digits cannot overflow
    int value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
        value = value * 10 + (c - '0');
    }
    if (value > kMaxPaceMs) return std::nullopt;
    return value;
}

PaceEntry enterPace(std::string_view typed) {
    const auto blank = [](char c) { return c == ' ' || c == '\t'; };
    while (!typed.empty() && blank(typed.front())) typed.remove_prefix(1);
    while (!typed.empty() && blank(typed.back())) typed.remove_suffix(1);
    if (auto pace = paceFromText(typed)) return {pace, std::nullopt};
    return {std::nullopt, PanelMessage{text::utf8ToGbk("输入间隔应为0到200之间的整数"),
                                       text::utf8ToGbk("信息：")}};
}

std::string paceBoxTitle() { return text::utf8ToGbk("输入间隔（毫秒）"); }

std::string paceBoxValue(int paceMs) { return std::to_string(paceMs); }

std::string tooSlowText(int paceMs) {
    return "按输入间隔" + std::to_string(paceMs) + "毫秒输入此条码需超过" +
           std::to_string(kLongestPacedTyping.count() / 1000) + "秒，未输入（记录已保存）";
}

}  // namespace korvel::input
