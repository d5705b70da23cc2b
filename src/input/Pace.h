#pragma once
// The pace of typing: a wait between the characters and keys of one barcode,
// for targets that drop keys coming too fast. One setting for every barcode,
// which a rule may override. Also the "输入间隔…" menu item's rule, shared by
// both windows.
#include <chrono>
#include <optional>
#include <string>
#include <string_view>

#include "input/DeliveryPanelRules.h"

namespace korvel::input {

inline constexpr int kMaxPaceMs = 200;
// A barcode whose waits of its pace alone would take longer is not typed.
inline constexpr std::chrono::milliseconds kLongestPacedTyping{10000};

// 0..200 in decimal digits and nothing else (leading zeros allowed); nullopt for anything else.
std::optional<int> paceFromText(std::string_view text);

// What the user typed into the "输入间隔…" box (GBK): the pace, or the
// refusal to show ("输入间隔应为0到200之间的整数"). Blanks around the number are allowed.
struct PaceEntry {
    std::optional<int> paceMs;
    std::optional<PanelMessage> refusal;  // GBK
};
PaceEntry enterPace(std::string_view typedGbk);

// The box's title (GBK), and the value it starts with.
std::string paceBoxTitle();
std::string paceBoxValue(int paceMs);

// The status note for a barcode not typed because its pace would make it too
// slow (UTF-8, like the other notes of delivery).
std::string tooSlowText(int paceMs);

}  // namespace korvel::input
