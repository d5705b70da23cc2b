#pragma once
// The delivery options: plain state that the panel's check boxes, the key
// list and the settings reader set, and that delivery reads for each barcode.
#include "input/KeyTable.h"

namespace korvel::input {

struct DeliveryOptions {
    bool enabled = false;        // "开启功能"
    bool enhanced = false;       // "增强输入"; never stored, every run starts with it off
    bool trailingKeyOn = false;  // "输出后模拟按键："
    int trailingKey = kDefaultTrailingKey;  // virtual-key code from the key list
    bool operator==(const DeliveryOptions&) const = default;
};

}  // namespace korvel::input
