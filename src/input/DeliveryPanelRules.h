#pragma once
// What a click in the delivery panel does to the delivery options and the
// panel, as plain functions: the window applies the returned state, hands each
// write name to the settings writer in order, and shows the message if any.
#include <optional>
#include <string>
#include <vector>

#include "input/DeliveryOptions.h"

namespace korvel::input {

struct DeliveryPanelState {
    DeliveryOptions options;
    bool trailingKeyBoxEnabled = true;  // "输出后模拟按键：" can be clicked
    bool keyListVisible = true;         // the key list is visible when the program starts
    int keyListIndex = kDefaultKeyIndex;
    bool showUsage = true;  // "显示使用说明" and the usage text box
    bool operator==(const DeliveryPanelState&) const = default;
};

// An information message box with an OK button; GBK texts.
struct PanelMessage {
    std::string text;
    std::string title;
    bool operator==(const PanelMessage&) const = default;
};

struct PanelChange {
    DeliveryPanelState panel;
    std::vector<std::string> writes;  // settings write names (GBK), in order
    std::optional<PanelMessage> message;
};

// `nowTicked` is the check box's state right after the user's click.
PanelChange clickEnabled(DeliveryPanelState panel, bool nowTicked);        // "开启功能"
PanelChange clickTrailingKeyOn(DeliveryPanelState panel, bool nowTicked);  // "输出后模拟按键："
PanelChange clickEnhanced(DeliveryPanelState panel, bool nowTicked);       // "增强输入"
PanelChange clickShowUsage(DeliveryPanelState panel, bool nowTicked);      // "显示使用说明"
// A choice in the key list; an index outside the key table changes nothing.
PanelChange chooseKey(DeliveryPanelState panel, int index);

// The Home key picked a window: both boxes ticked, nothing stored.
DeliveryOptions afterCapture(DeliveryOptions options);

}  // namespace korvel::input
