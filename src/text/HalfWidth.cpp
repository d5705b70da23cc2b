#include "text/HalfWidth.h"

#include <limits>

namespace korvel::text {

std::string foldHalfWidth(std::string_view in) {
    std::string out;
    out.reserve(in.size());
    for (size_t i = 0; i < in.size();) {
        unsigned char b = static_cast<unsigned char>(in[i]);
        if (!isLeadByte(b)) {
            out.push_back(static_cast<char>(b));
            ++i;
            continue;
        }
        if (i + 1 >= in.size()) break;  // lone lead byte at the end: dropped
        unsigned char t = static_cast<unsigned char>(in[i + 1]);
        if (b == 0xA3 && t >= 0xA1 && t <= 0xFE) {
            out.push_back(static_cast<char>(t - 0x80));
        } else if (b == 0xA1 && t == 0xA1) {
            out.push_back(' ');
        } else if (b == 0xA1 && t == 0xAB) {
            out.push_back('~');
        } else if (b == 0xA1 && (t == 0xEE || t == 0xEF)) {
            out.push_back('*');
        } else {
            out.push_back(static_cast<char>(b));
            out.push_back(static_cast<char>(t));
        }
        i += 2;
    }
    return out;
}

int64_t charCount(std::string_view in) {
    int64_t n = 0;
    for (size_t i = 0; i < in.size(); ++n)
        i += isLeadByte(static_cast<unsigned char>(in[i])) ? 2 : 1;
    return n;
}

int64_t readInt(std::string_view raw) {
    const std::string s = foldHalfWidth(raw);
    size_t i = 0;
    while (i < s.size() && (s[i] == ' ' || (s[i] >= '\t' && s[i] <= '\r'))) ++i;
    bool negative = false;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) negative = s[i++] == '-';
    constexpr int64_t kMax = std::numeric_limits<int64_t>::max();
    int64_t v = 0;
    for (; i < s.size() && s[i] >= '0' && s[i] <= '9'; ++i) {
        int d = s[i] - '0';
        v = (v > (kMax - d) / 10) ? kMax : v * 10 + d;
    }
    return negative ? -v : v;
}

std::vector<std::string> splitFields(std::string_view in, std::string_view sep) {
    std::vector<std::string> fields;
    if (in.empty()) return fields;
    std::string current;
    bool endsWithSeparator = false;
    for (size_t i = 0; i < in.size();) {
        if (!sep.empty() && in.substr(i, sep.size()) == sep) {
            fields.push_back(std::move(current));
            current.clear();
            i += sep.size();
            endsWithSeparator = true;
            continue;
        }
        size_t len = isLeadByte(static_cast<unsigned char>(in[i])) ? 2 : 1;
        current.append(in.substr(i, len));
        i += len;
        endsWithSeparator = false;
    }
    if (!endsWithSeparator) fields.push_back(std::move(current));
    return fields;
}

}  // namespace korvel::text
