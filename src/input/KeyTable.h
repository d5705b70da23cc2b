#pragma once
// The six trailing-key choices of the delivery panel's key list, in list
// order, with the value the settings file stores for each ("code|index").
// Plain data: the settings reader, the window's key list and delivery all
// read this one table.
#include <array>
#include <optional>
#include <string_view>

namespace korvel::input {

struct KeyTableEntry {
    std::string_view label;      // GBK bytes, as the key list shows it
    std::string_view labelUtf8;  // the same label for UTF-8/UTF-16 front ends
    int virtualKey;              // key pressed after each barcode
    std::string_view stored;     // value of "模拟按键值" in config.ini
};

inline constexpr std::array<KeyTableEntry, 6> kKeyTable{{
    {"\xbb\xd8\xb3\xb5\xbc\xfc", "\xe5\x9b\x9e\xe8\xbd\xa6\xe9\x94\xae", 13, "13|0"},
    {"Tab\xbc\xfc", "Tab\xe9\x94\xae", 9, "9|1"},
    {"\xc9\xcf\xbc\xfc", "\xe4\xb8\x8a\xe9\x94\xae", 38, "38|2"},
    {"\xcf\xc2\xbc\xfc", "\xe4\xb8\x8b\xe9\x94\xae", 40, "40|3"},
    {"\xd7\xf3\xbc\xfc", "\xe5\xb7\xa6\xe9\x94\xae", 37, "37|4"},
    {"\xd3\xd2\xbc\xfc", "\xe5\x8f\xb3\xe9\x94\xae", 39, "39|5"},
}};

// Enter, list index 0: the choice when the settings hold none or a broken one.
inline constexpr int kDefaultKeyIndex = 0;
inline constexpr int kDefaultTrailingKey = 13;

// Index of the entry whose GBK label equals `label`, if any.
constexpr std::optional<int> keyIndexOfLabel(std::string_view label) {
    for (int i = 0; i < static_cast<int>(kKeyTable.size()); ++i)
        if (kKeyTable[i].label == label) return i;
    return std::nullopt;
}

// Index of the entry with this virtual-key code, if any.
constexpr std::optional<int> keyIndexOfCode(int virtualKey) {
    for (int i = 0; i < static_cast<int>(kKeyTable.size()); ++i)
        if (kKeyTable[i].virtualKey == virtualKey) return i;
    return std::nullopt;
}

}  // namespace korvel::input
