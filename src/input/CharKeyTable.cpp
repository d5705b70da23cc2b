#include "input/CharKeyTable.h"

namespace korvel::input {

int charVirtualKey(std::uint32_t code) {
    switch (code) {
        case ':':
        case ';':
            return 186;
        case '+':
            return 187;
        case ',':
            return 188;
        case '-':
            return 189;
        case '.':
            return 190;
        case '/':
        case '?':
            return 191;
        case '`':
        case '~':
            return 192;
        default:
            break;
    }
    if (code >= 'a' && code <= 'z') return static_cast<int>(code) - 32;
    return 0;
}

}  // namespace korvel::input
