#include "text/Utf8Sequence.h"

namespace korvel::text {

std::size_t malformedUtf8Length(const unsigned char* p, std::size_t n) {
    std::size_t len = 1;
    if (p[0] >= 0xF0 && p[0] <= 0xF4)
        len = 4;
    else if (p[0] >= 0xE0)
        len = 3;
    else if (p[0] >= 0xC2 && p[0] <= 0xDF)
        len = 2;
    if (len > n) return 1;
    for (std::size_t i = 1; i < len; ++i)
        if ((p[i] & 0xC0) != 0x80) return 1;
    return len;
}

}  // namespace korvel::text
