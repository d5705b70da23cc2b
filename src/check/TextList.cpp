#include "check/TextList.h"

#include "text/Gbk.h"
#include "text/Utf8Sequence.h"

namespace korvel::check {

std::string textListAsGbk(std::string_view bytes) {
    constexpr std::string_view kBom = "\xEF\xBB\xBF";
    if (bytes.substr(0, kBom.size()) == kBom) bytes.remove_prefix(kBom.size());
    // GBK's Chinese text is almost never valid UTF-8, and ASCII reads alike in both.
    if (text::isValidUtf8(bytes)) return text::utf8ToGbk(bytes);
    return std::string(bytes);
}

}  // namespace korvel::check
