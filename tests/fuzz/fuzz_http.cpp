// URL splitting and the header and cookie texts of the HTTP client. The
// input holds, separated by zero bytes: a URL, extra request headers, cookie
// text and raw response headers.
#include <cstdint>
#include <string>
#include <string_view>

#include "FuzzSupport.h"
#include "http/HeaderText.h"
#include "http/UrlParts.h"

using namespace korvel;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const auto pieces = fuzz::splitAt(fuzz::asText(data, size), '\0');
    const std::string_view url = fuzz::pieceAt(pieces, 0);
    const std::string_view extra = fuzz::pieceAt(pieces, 1);
    const std::string_view cookies = fuzz::pieceAt(pieces, 2);
    const std::string_view response = fuzz::pieceAt(pieces, 3);

    const http::UrlParts parts = http::parseUrl(url);
    http::transferUrl(parts);

    http::containsNoCase(extra, url);
    http::normaliseHeaderNames(extra);
    http::userAgentFor(extra);
    for (bool post : {false, true}) {
        http::withCookies(http::withDefaultHeaders(extra, url, post), cookies);
    }
    http::mergeCookies(http::returnedCookies(response), cookies);
    return 0;
}
