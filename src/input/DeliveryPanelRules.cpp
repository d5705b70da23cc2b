#include "input/DeliveryPanelRules.h"

#include "input/GbkText.h"
#include "text/Gbk.h"

namespace korvel::input {

namespace {

const std::string& writeTrailingKeyOn() {
    static const std::string s = text::utf8ToGbk("选择框_模拟回车");
    return s;
}
const std::string& writeEnabled() {
    static const std::string s = text::utf8ToGbk("选择框_同步条码");
    return s;
}
const std::string& writeShowUsage() {
    static const std::string s = text::utf8ToGbk("选择框_显示说明");
    return s;
}
const std::string& writeKeyChoice() {
    static const std::string s = text::utf8ToGbk("模拟按键设置");
    return s;
}

// Storing "选择框_模拟回车" shows the key list exactly while the box is ticked.
void storeTrailingKeyOn(PanelChange& change) {
    change.panel.keyListVisible = change.panel.options.trailingKeyOn;
    change.writes.push_back(writeTrailingKeyOn());
}

}  // namespace

PanelChange clickEnabled(DeliveryPanelState panel, bool nowTicked) {
    PanelChange change{panel, {}, std::nullopt};
    change.panel.options.enabled = nowTicked;
    change.panel.trailingKeyBoxEnabled = nowTicked;
    if (!nowTicked) change.panel.options.trailingKeyOn = false;
    storeTrailingKeyOn(change);
    change.writes.push_back(writeEnabled());
    return change;
}

PanelChange clickTrailingKeyOn(DeliveryPanelState panel, bool nowTicked) {
    PanelChange change{panel, {}, std::nullopt};
    change.panel.options.trailingKeyOn = nowTicked;
    // Ticked on screen only: "开启功能" comes back as last stored after a restart.
    if (!change.panel.options.enabled) change.panel.options.enabled = true;
    storeTrailingKeyOn(change);
    return change;
}

PanelChange clickEnhanced(DeliveryPanelState panel, bool nowTicked) {
    PanelChange change{panel, {}, std::nullopt};
    // Only the Home key switches enhanced delivery on; a click can only switch it off.
    change.panel.options.enhanced = false;
    if (nowTicked) change.message = PanelMessage{enhancedHelpText(), enhancedHelpTitle()};
    return change;
}

PanelChange clickShowUsage(DeliveryPanelState panel, bool nowTicked) {
    PanelChange change{panel, {}, std::nullopt};
    change.panel.showUsage = nowTicked;
    change.writes.push_back(writeShowUsage());
    return change;
}

PanelChange chooseKey(DeliveryPanelState panel, int index) {
    PanelChange change{panel, {}, std::nullopt};
    if (index < 0 || index >= static_cast<int>(kKeyTable.size())) return change;
    change.panel.keyListIndex = index;
    change.panel.options.trailingKey = kKeyTable[index].virtualKey;
    change.writes.push_back(writeKeyChoice());
    return change;
}

DeliveryOptions afterCapture(DeliveryOptions options) {
    options.enhanced = true;
    options.enabled = true;
    return options;
}

}  // namespace korvel::input
