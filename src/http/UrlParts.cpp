#include "http/UrlParts.h"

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

    // A query may follow the host or port at once ("h:8080?x=1"): it starts the
    // path as if a "/" stood before it.
    const size_t hostEnd = lower.find_first_of("/?", start);
    std::string hostPart =
        lower.substr(start, hostEnd == std::string::npos ? std::string::npos : hostEnd - start);
    if (hostEnd == std::string::npos)
        parts.path = "/";
    else if (url[hostEnd] == '?')
        parts.path = "/" + std::string(url.substr(hostEnd));
    else
        parts.path = std::string(url.substr(hostEnd));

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
    // Bytes that may not stand in a request line as they are (spaces, control
    // characters, anything beyond ASCII) travel percent-encoded; "%" itself
    // stays, so a path that is encoded already is sent unchanged.
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string path;
    path.reserve(parts.path.size());
    for (const char c : parts.path) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte <= 0x20 || byte >= 0x7F) {
            path += '%';
            path += kHex[byte >> 4];
            path += kHex[byte & 0x0F];
        } else {
            path += c;
        }
    }
    return std::string(parts.secure ? "https://" : "http://") + parts.host + ":" +
           std::to_string(parts.port) + path;
}

}  // namespace korvel::http
