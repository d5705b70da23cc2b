#include "text/AsciiCase.h"

#include "text/HalfWidth.h"

namespace korvel::text {

std::string lowerAscii(std::string_view gbk) {
    std::string out(gbk);
    for (std::size_t i = 0; i < out.size(); ++i) {
        const auto b = static_cast<unsigned char>(out[i]);
        if (isLeadByte(b)) {
            ++i;  // the trail byte may look like a letter; it is not one
        } else if (b >= 'A' && b <= 'Z') {
            out[i] = static_cast<char>(b - 'A' + 'a');
        }
    }
    return out;
}

bool equalsIgnoringAsciiCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && lowerAscii(a) == lowerAscii(b);
}

}  // namespace korvel::text
