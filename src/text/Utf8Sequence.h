#pragma once
// How far a converter steps over bytes that are not valid UTF-8, so that one
// malformed sequence becomes one replacement character, whatever the system's
// converter is.
#include <cstddef>

namespace korvel::text {

// The length of the malformed sequence at `p` (`n` bytes left, n >= 1): a lead
// byte and the continuation bytes it announces, or 1 when they are not there.
std::size_t malformedUtf8Length(const unsigned char* p, std::size_t n);

}  // namespace korvel::text
