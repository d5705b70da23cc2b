#pragma once
// How far a converter steps over bytes that are not valid UTF-8, so that one
// malformed sequence becomes one replacement character, whatever the system's
// converter is.
#include <cstddef>
#include <string_view>

namespace korvel::text {

// The length of the malformed sequence at `p` (`n` bytes left, n >= 1): a lead
// byte and the continuation bytes it announces, or 1 when they are not there.
std::size_t malformedUtf8Length(const unsigned char* p, std::size_t n);

// Whether `s` is well-formed UTF-8: no overlong forms, no surrogates, nothing
// past U+10FFFF, no sequence cut short.
bool isValidUtf8(std::string_view s);

}  // namespace korvel::text
