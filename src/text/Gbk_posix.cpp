#include <iconv.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <memory>

#include "text/Gbk.h"
#include "text/Utf8Sequence.h"

namespace korvel::text {
namespace {

// One converter per direction and thread: iconv_t carries state and
// iconv_open is far too slow to pay on every barcode.
class Converter {
public:
    // `warned` is shared by every thread's converter of one direction, so a
    // missing converter is told once, not once per thread.
    Converter(const char* to, const char* from, std::atomic<bool>& warned)
        : cd_(iconv_open(to, from)) {
        if (cd_ == reinterpret_cast<iconv_t>(-1) && !warned.exchange(true))
            std::fputs("korvel: iconv cannot convert GBK <-> UTF-8\n", stderr);
    }
    ~Converter() {
        if (cd_ != reinterpret_cast<iconv_t>(-1)) iconv_close(cd_);
    }
    Converter(const Converter&) = delete;
    Converter& operator=(const Converter&) = delete;

    // skipLength(p, n): bytes to skip for an input character that cannot be converted.
    template <typename Skip>
    std::string run(std::string_view in, Skip skipLength) {
        std::string out;
        if (in.empty()) return out;
        if (cd_ == reinterpret_cast<iconv_t>(-1)) return withoutConversion(in, skipLength);
        iconv(cd_, nullptr, nullptr, nullptr, nullptr);
        out.reserve(in.size() * 2);
        char* src = const_cast<char*>(in.data());
        size_t srcLeft = in.size();
        char buf[1024];
        while (srcLeft > 0) {
            char* dst = buf;
            size_t dstLeft = sizeof buf;
            size_t r = iconv(cd_, &src, &srcLeft, &dst, &dstLeft);
            out.append(buf, dst - buf);
            if (r != static_cast<size_t>(-1)) break;
            if (errno == E2BIG) continue;
            // EILSEQ or EINVAL: replace one input character and go on.
            size_t skip = skipLength(reinterpret_cast<const unsigned char*>(src), srcLeft);
            out.push_back('?');
            src += skip;
            srcLeft -= skip;
            iconv(cd_, nullptr, nullptr, nullptr, nullptr);
        }
        return out;
    }

private:
    // Without a converter every non-ASCII character is one that cannot be
    // converted: it becomes "?", so no bytes of the wrong encoding pass on.
    template <typename Skip>
    static std::string withoutConversion(std::string_view in, Skip skipLength) {
        std::string out;
        out.reserve(in.size());
        size_t i = 0;
        while (i < in.size()) {
            const auto* p = reinterpret_cast<const unsigned char*>(in.data()) + i;
            if (*p < 0x80) {
                out.push_back(static_cast<char>(*p));
                ++i;
                continue;
            }
            out.push_back('?');
            i += skipLength(p, in.size() - i);
        }
        return out;
    }

    iconv_t cd_;
};

size_t skipGbk(const unsigned char* p, size_t n) {
    // A lead byte followed by a valid trail byte is one (unmapped) character.
    if (p[0] >= 0x81 && p[0] <= 0xFE && n >= 2 && p[1] >= 0x40 && p[1] != 0x7F && p[1] != 0xFF)
        return 2;
    return 1;
}

}  // namespace

std::string gbkToUtf8(std::string_view gbk) {
    static std::atomic<bool> warned{false};
    thread_local Converter c("UTF-8", "GBK", warned);
    return c.run(gbk, skipGbk);
}

std::string utf8ToGbk(std::string_view utf8) {
    static std::atomic<bool> warned{false};
    thread_local Converter c("GBK", "UTF-8", warned);
    return c.run(utf8, malformedUtf8Length);
}

}  // namespace korvel::text
