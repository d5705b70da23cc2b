#pragma once
// How a URL given to the HTTP client is split into what goes on the wire.
#include <string>
#include <string_view>

namespace korvel::http {

struct UrlParts {
    std::string host;  // lower-cased, without scheme, port or path
    int port = 80;     // 0 when the text after ":" is not a port number
    // From the first "/" after the host, query included, case kept; "/" followed by
    // the query when a "?" ends the host; "/" if neither.
    std::string path;
    bool secure = false;
};

// "http://" or "https://" in any case; without a scheme the URL is plain HTTP.
// The port is the number after ":" in the host part, else 443 for a URL that
// starts with "https" (any case) and 80 otherwise.
UrlParts parseUrl(std::string_view url);

// The address handed to the transfer library, rebuilt from the parsed pieces so the
// rules above decide, not the library's own parser: scheme://host:port/path, with
// spaces, control characters and bytes beyond ASCII in the path percent-encoded.
std::string transferUrl(const UrlParts& parts);

}  // namespace korvel::http
