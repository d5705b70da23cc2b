#include "announce/http/UrlParts.h"

#include <charconv>

namespace korvel::http {
namespace {

std::string lowerAscii(std::string_view s) {
    std::string out(s);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return out;
}

bool startsWith(std::string_view s, std::string_view prefix) {
    return s.substr(0, prefix.size()) == prefix;
}

}  // namespace

UrlParts parseUrl(std::string_view url) {
    UrlParts parts;
    const std::string lower = lowerAscii(url);
    parts.secure = startsWith(lower, "https://");

    size_t start = 0;
    if (startsWith(lower, "http://"))
        start = 7;
    else if (parts.secure)
        start = 8;

    const size_t slash = lower.find('/', start);
    std::string hostPart =
        lower.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
    parts.path = slash == std::string::npos ? std::string("/") : std::string(url.substr(slash));

    const size_t colon = hostPart.find(':');
    if (colon == std::string::npos) {
        parts.host = hostPart;
        parts.port = startsWith(lower, "https") ? 443 : 80;
        return parts;
    }
    parts.host = hostPart.substr(0, colon);
    const std::string_view digits = std::string_view(hostPart).substr(colon + 1);
    int port = 0;
    auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), port);
    if (digits.empty())
        port = startsWith(lower, "https") ? 443 : 80;
    else if (ec != std::errc() || end != digits.data() + digits.size() || port < 1 || port > 65535)
        port = 0;
    parts.port = port;
    return parts;
}

std::string transferUrl(const UrlParts& parts) {
    return std::string(parts.secure ? "https://" : "http://") + parts.host + ":" +
           std::to_string(parts.port) + parts.path;
}

}  // namespace korvel::http
