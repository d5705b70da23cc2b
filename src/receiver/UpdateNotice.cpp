#include "receiver/UpdateNotice.h"

#include <vector>

#include "text/HalfWidth.h"

namespace korvel::receiver {

std::optional<UpdateNotice> parseUpdateText(std::string_view gbk) {
    if (gbk.find('|') == std::string_view::npos) return std::nullopt;
    const std::vector<std::string> fields = text::splitFields(gbk, "|");
    if (fields.size() < 4) return std::nullopt;
    UpdateNotice notice;
    notice.release = text::readInt(fields[0]);
    const std::string& raw = fields[2];
    for (size_t i = 0; i < raw.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(raw[i]);
        if (text::isLeadByte(c) && i + 1 < raw.size()) {
            notice.message += raw.substr(i, 2);
            ++i;
        } else if (c == '\\' && i + 1 < raw.size() && raw[i + 1] == 'n') {
            notice.message += "\r\n";
            ++i;
        } else {
            notice.message += static_cast<char>(c);
        }
    }
    return notice;
}

bool isNewerRelease(const UpdateNotice& notice) { return notice.release > kOwnRelease; }

}  // namespace korvel::receiver
