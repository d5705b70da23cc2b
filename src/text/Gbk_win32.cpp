// GBK on Windows is the system's code page 936 (MultiByteToWideChar and
// WideCharToMultiByte); there is no iconv. UTF-8 is decoded and encoded here,
// so that both directions replace exactly what they cannot convert by "?".
#include <windows.h>

#include <cstdint>

#include "text/Gbk.h"
#include "text/Utf8Sequence.h"

namespace korvel::text {
namespace {

constexpr UINT kGbk = 936;

void appendUtf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out.push_back(static_cast<char>(c));
    } else if (c < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (c >> 6)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (c >> 12)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (c >> 18)));
        out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
}

// One GBK character (one or two bytes) to UTF-16; false when it has no mapping.
bool gbkCharToUtf16(const char* p, int n, std::wstring& out) {
    wchar_t w[2];
    const int got = MultiByteToWideChar(kGbk, MB_ERR_INVALID_CHARS, p, n, w, 2);
    if (got <= 0) return false;
    out.append(w, static_cast<size_t>(got));
    return true;
}

// The next UTF-8 character at `p` (n bytes left): its code point and length,
// or length 0 when the bytes there are malformed.
std::pair<char32_t, size_t> decodeUtf8(const unsigned char* p, size_t n) {
    if (p[0] < 0x80) return {p[0], 1};
    size_t len = 0;
    char32_t c = 0;
    if (p[0] >= 0xC2 && p[0] <= 0xDF) {
        len = 2;
        c = p[0] & 0x1F;
    } else if (p[0] >= 0xE0 && p[0] <= 0xEF) {
        len = 3;
        c = p[0] & 0x0F;
    } else if (p[0] >= 0xF0 && p[0] <= 0xF4) {
        len = 4;
        c = p[0] & 0x07;
    } else {
        return {0, 0};
    }
    if (len > n) return {0, 0};
    for (size_t i = 1; i < len; ++i) {
        if ((p[i] & 0xC0) != 0x80) return {0, 0};
        c = (c << 6) | (p[i] & 0x3F);
    }
    // Overlong forms, surrogates and code points past U+10FFFF are malformed.
    if ((len == 3 && c < 0x800) || (len == 4 && (c < 0x10000 || c > 0x10FFFF)) ||
        (c >= 0xD800 && c <= 0xDFFF))
        return {0, 0};
    return {c, len};
}

}  // namespace

std::string gbkToUtf8(std::string_view gbk) {
    std::string out;
    out.reserve(gbk.size() * 3 / 2);
    size_t i = 0;
    std::wstring wide;
    while (i < gbk.size()) {
        const auto b = static_cast<unsigned char>(gbk[i]);
        if (b < 0x80) {
            out.push_back(static_cast<char>(b));
            ++i;
            continue;
        }
        wide.clear();
        const bool pair = b >= 0x81 && b <= 0xFE && i + 1 < gbk.size();
        if (pair && gbkCharToUtf16(gbk.data() + i, 2, wide)) {
            i += 2;
        } else if (gbkCharToUtf16(gbk.data() + i, 1, wide)) {
            ++i;  // a single-byte character of the code page (0x80 is the euro sign)
        } else {
            // A lead byte with a valid trail byte is one unmapped character.
            const auto t = pair ? static_cast<unsigned char>(gbk[i + 1]) : 0;
            out.push_back('?');
            i += pair && t >= 0x40 && t != 0x7F && t != 0xFF ? 2 : 1;
            continue;
        }
        for (size_t k = 0; k < wide.size(); ++k) {
            char32_t c = static_cast<char16_t>(wide[k]);
            if (c >= 0xD800 && c <= 0xDBFF && k + 1 < wide.size()) {
                c = 0x10000 + ((c - 0xD800) << 10) + (static_cast<char16_t>(wide[k + 1]) - 0xDC00);
                ++k;
            }
            appendUtf8(out, c);
        }
    }
    return out;
}

std::string utf8ToGbk(std::string_view utf8) {
    std::string out;
    out.reserve(utf8.size());
    const auto* p = reinterpret_cast<const unsigned char*>(utf8.data());
    size_t i = 0;
    while (i < utf8.size()) {
        const auto [c, len] = decodeUtf8(p + i, utf8.size() - i);
        if (len == 0) {
            out.push_back('?');
            i += malformedUtf8Length(p + i, utf8.size() - i);
            continue;
        }
        i += len;
        if (c < 0x80) {
            out.push_back(static_cast<char>(c));
            continue;
        }
        wchar_t w[2];
        int wn = 1;
        if (c >= 0x10000) {
            w[0] = static_cast<wchar_t>(0xD800 + ((c - 0x10000) >> 10));
            w[1] = static_cast<wchar_t>(0xDC00 + ((c - 0x10000) & 0x3FF));
            wn = 2;
        } else {
            w[0] = static_cast<wchar_t>(c);
        }
        char bytes[8];
        BOOL usedDefault = FALSE;
        const int n = WideCharToMultiByte(kGbk, WC_NO_BEST_FIT_CHARS, w, wn, bytes, sizeof bytes,
                                          nullptr, &usedDefault);
        if (n <= 0 || usedDefault) {
            out.push_back('?');
            continue;
        }
        out.append(bytes, static_cast<size_t>(n));
    }
    return out;
}

}  // namespace korvel::text
