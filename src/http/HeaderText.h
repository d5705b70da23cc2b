#pragma once
// The request header text and the cookie texts of one HTTP request, as plain
// text rules kept apart from the transfer so they can be checked on their own.
#include <string>
#include <string_view>

namespace korvel::http {

inline constexpr std::string_view kDefaultUserAgent =
    "Mozilla/4.0 (compatible; MSIE 9.0; Windows NT 6.1)";

// True when `needle` occurs in `text`, ASCII letters compared without case.
bool containsNoCase(std::string_view text, std::string_view needle);

// Lines are joined by "\r\n". In every line that holds ":" the first letter of
// each "-"-separated word of the name is upper-cased; lines without ":" go.
std::string normaliseHeaderNames(std::string_view headers);

// The agent named by a "User-Agent:" line (any case) of the extra headers,
// trimmed; when that line is empty, the text after the first ":" of the whole
// header text, trimmed; the fixed agent when no such line exists.
std::string userAgentFor(std::string_view extraHeaders);

// Extra headers, then "Accept: */*", "Referer: " + url, "Accept-Language: zh-cn"
// and for POST the form content type, each only when the text does not already
// name it (searched without regard to case).
std::string withDefaultHeaders(std::string_view extraHeaders, std::string_view url, bool post);

// Appends the cookie text as a "Cookie:" line (or as its own line when it
// already carries "Cookie:"); empty cookie text leaves the headers unchanged.
std::string withCookies(std::string_view headers, std::string_view cookies);

// The values (up to the first ";", trimmed) of every "Set-Cookie" line of raw
// response headers, joined by "; ".
std::string returnedCookies(std::string_view responseHeaders);

// Returned cookies first, then each sent cookie whose name was not returned;
// cookies ending in "=deleted" and exact repeats left out; joined by "; ".
std::string mergeCookies(std::string_view returned, std::string_view sent);

}  // namespace korvel::http
