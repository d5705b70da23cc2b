#include "store/BarcodeCleaning.h"

#include "store/StoreTexts.h"
#include "text/HalfWidth.h"

namespace korvel::store {
namespace {

char asciiLower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

// Length of the match of `pattern` at `pos`, or 0. Walks both texts by
// characters so that a trail byte is never compared as an ASCII letter.
size_t matchAt(std::string_view text, size_t pos, std::string_view pattern) {
    size_t t = pos;
    size_t p = 0;
    while (p < pattern.size()) {
        if (t >= text.size()) return 0;
        const auto pc = static_cast<unsigned char>(pattern[p]);
        if (text::isLeadByte(pc)) {
            if (p + 1 >= pattern.size() || t + 1 >= text.size()) return 0;
            if (text[t] != pattern[p] || text[t + 1] != pattern[p + 1]) return 0;
            t += 2;
            p += 2;
        } else {
            if (text::isLeadByte(static_cast<unsigned char>(text[t]))) return 0;
            if (asciiLower(text[t]) != asciiLower(pattern[p])) return 0;
            ++t;
            ++p;
        }
    }
    return t - pos;
}

}  // namespace

std::string removeIgnoringAsciiCase(std::string_view gbk, std::string_view gbkPattern) {
    if (gbkPattern.empty()) return std::string(gbk);
    std::string out;
    out.reserve(gbk.size());
    size_t i = 0;
    while (i < gbk.size()) {
        if (size_t len = matchAt(gbk, i, gbkPattern)) {
            i += len;
            continue;
        }
        const bool pair =
            text::isLeadByte(static_cast<unsigned char>(gbk[i])) && i + 1 < gbk.size();
        out.append(gbk.substr(i, pair ? 2 : 1));
        i += pair ? 2 : 1;
    }
    return out;
}

std::string removePlaceholder(std::string_view gbkBarcode) {
    return removeIgnoringAsciiCase(gbkBarcode, texts::placeholder());
}

}  // namespace korvel::store
