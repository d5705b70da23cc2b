#pragma once
// GBK text to UTF-16 code units, the unit of one posted character message.
#include <string>
#include <string_view>

namespace korvel::input {

// Code units in order; a character outside the BMP gives a surrogate pair.
// Bytes that are not GBK arrive as the converter's replacement "?".
std::u16string gbkToUtf16(std::string_view gbk);

// UTF-16 code units back to UTF-8 (unpaired surrogates become U+FFFD).
std::string utf16ToUtf8(std::u16string_view units);

}  // namespace korvel::input
