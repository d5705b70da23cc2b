#pragma once
// The character key table and the lParam rule of posted keyboard messages.
#include <cstdint>

namespace korvel::input {

// Virtual-key code whose scan code goes into a posted message for this
// character code: punctuation of the US layout, "a".."z" (65..90); 0 for
// every other code.
int charVirtualKey(std::uint32_t code);

// lParam: repeat count 1 (bits 0-15), the low 8 bits of the scan code
// (bits 16-23), bits 30 and 31 set on a key-up message.
constexpr std::uint32_t makeLParam(int scanCode, bool keyUp) {
    std::uint32_t l = 1u | ((static_cast<std::uint32_t>(scanCode) & 0xFFu) << 16);
    if (keyUp) l |= 0xC0000000u;
    return l;
}

}  // namespace korvel::input
