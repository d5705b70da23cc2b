#pragma once
// ASCII case rules on GBK text: only single-byte letters change; the second byte
// of a two-byte character is never taken for a letter.
#include <string>
#include <string_view>

namespace korvel::text {

// Single-byte capitals A-Z to small letters; two-byte characters unchanged.
std::string lowerAscii(std::string_view gbk);

// Equal when the texts differ at most in the case of single-byte ASCII letters.
bool equalsIgnoringAsciiCase(std::string_view a, std::string_view b);

}  // namespace korvel::text
