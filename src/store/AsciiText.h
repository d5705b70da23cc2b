#pragma once
// Inside the store only: most SQL and values are ASCII, the same bytes in
// GBK and UTF-8, and need no conversion.
#include <string_view>

namespace korvel::store {

inline bool isAscii(std::string_view s) {
    for (char c : s)
        if (static_cast<unsigned char>(c) >= 0x80) return false;
    return true;
}

}  // namespace korvel::store
