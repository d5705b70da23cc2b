#include "link/LinkPacket.h"

#include "link/LinkTexts.h"
#include "text/AsciiCase.h"
#include "text/HalfWidth.h"

namespace korvel::link {

// The same rule as the device-name map's, so ids and nicknames keep matching.
std::string lowerDeviceId(std::string_view gbk) { return text::lowerAscii(gbk); }

bool isAcceptableDeviceId(std::string_view id) {
    return id.size() <= kMaxDeviceIdBytes && id.find('=') == std::string_view::npos &&
           id.find("#*#") == std::string_view::npos && id.find('\r') == std::string_view::npos &&
           id.find('\n') == std::string_view::npos;
}

std::optional<LinkPacket> parseLinkPacket(std::string_view text) {
    std::vector<std::string> f = text::splitFields(text, kSeparator);
    if (f.size() < 4) return std::nullopt;
    LinkPacket p;
    p.fieldCount = f.size();
    p.pass = std::move(f[0]);
    p.count = text::readInt(f[1]);
    p.device = lowerDeviceId(f[2]);
    p.payload = std::move(f[3]);
    p.command = f.size() >= 5 ? std::move(f[4]) : std::string(command::kAdd);
    if (f.size() >= 6) p.progress = std::move(f[5]);
    return p;
}

Registration parseRegistration(std::string_view text) {
    std::vector<std::string> f = text::splitFields(text, kSeparator);
    Registration r;
    if (f.size() >= 2) r.device = lowerDeviceId(f[1]);
    if (f.size() >= 3) r.version = text::readInt(f[2]);
    return r;
}

}  // namespace korvel::link
