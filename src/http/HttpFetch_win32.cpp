// HTTP and HTTPS requests through WinHTTP. Certificates and host names are
// verified against the Windows trust store (KORVEL_CA_FILE is a libcurl
// matter and means nothing here); no flag that ignores a certificate error
// is ever set. SOCKS proxies do not exist in WinHTTP: such a request fails.
#include <windows.h>
#include <winhttp.h>

#include <memory>
#include <string>

#include "http/HeaderText.h"
#include "http/HttpFetch.h"
#include "http/UrlParts.h"

namespace korvel::http {
namespace {

constexpr int kConnectTimeoutMs = 30000;
constexpr int kRequestTimeoutMs = 60000;
constexpr size_t kHeaderLimit = 5000;

struct HandleCloser {
    void operator()(HINTERNET h) const { WinHttpCloseHandle(h); }
};
using Handle = std::unique_ptr<void, HandleCloser>;

// Header and URL text is bytes; WinHTTP takes UTF-16 and narrows it back the
// same way, so each byte becomes the code unit of the same value.
std::wstring widenBytes(std::string_view bytes) {
    std::wstring out;
    out.reserve(bytes.size());
    for (char c : bytes) out.push_back(static_cast<wchar_t>(static_cast<unsigned char>(c)));
    return out;
}

std::string narrowBytes(std::wstring_view wide) {
    std::string out;
    out.reserve(wide.size());
    for (wchar_t c : wide) out.push_back(c < 0x100 ? static_cast<char>(c) : '?');
    return out;
}

// The session every request shares, and with it the cookie store of requests
// that do not manage their own cookies. Never closed: a lookup thread may
// still be inside a transfer when the program ends.
HINTERNET sharedSession() {
    static HINTERNET session = [] {
        const std::wstring agent = widenBytes(kDefaultUserAgent);
        return WinHttpOpen(agent.c_str(), WINHTTP_ACCESS_TYPE_NO_PROXY, WINHTTP_NO_PROXY_NAME,
                           WINHTTP_NO_PROXY_BYPASS, 0);
    }();
    return session;
}

const wchar_t* methodName(Method m) {
    switch (m) {
        case Method::Get:
            return L"GET";
        case Method::Post:
            return L"POST";
        case Method::Head:
            return L"HEAD";
        case Method::Put:
            return L"PUT";
        case Method::Options:
            return L"OPTIONS";
        case Method::Delete:
            return L"DELETE";
        case Method::Trace:
            return L"TRACE";
        case Method::Connect:
            return L"CONNECT";
    }
    return L"GET";
}

// The header text of the request, its user agent as a header of its own.
std::string headerTextFor(const HttpRequest& req) {
    const std::string extra =
        req.normaliseHeaderNames ? normaliseHeaderNames(req.extraHeaders) : req.extraHeaders;
    std::string agent = userAgentFor(extra);
    agent = agent.substr(0, agent.find_first_of("\r\n"));  // one header line, never more
    const bool post = req.method == Method::Post;
    std::string text = req.addDefaultHeaders ? withDefaultHeaders(extra, req.url, post) : extra;
    text = withCookies(text, req.cookies);
    if (!containsNoCase(text, "User-Agent:")) text += "\r\nUser-Agent: " + agent;
    return text;
}

// The path with its query as the transfer URL spells it (percent-encoded).
std::string encodedPath(const UrlParts& parts) {
    const std::string url = transferUrl(parts);
    const size_t scheme = url.find("://");
    const size_t slash = url.find('/', scheme == std::string::npos ? 0 : scheme + 3);
    return slash == std::string::npos ? "/" : url.substr(slash);
}

std::string rawHeaders(HINTERNET request) {
    DWORD size = 0;
    WinHttpQueryHeaders(request, WINHTTP_QUERY_RAW_HEADERS_CRLF, WINHTTP_HEADER_NAME_BY_INDEX,
                        nullptr, &size, WINHTTP_NO_HEADER_INDEX);
    if (GetLastError() != ERROR_INSUFFICIENT_BUFFER || size == 0) return {};
    std::wstring wide(size / sizeof(wchar_t), L'\0');
    if (!WinHttpQueryHeaders(request, WINHTTP_QUERY_RAW_HEADERS_CRLF, WINHTTP_HEADER_NAME_BY_INDEX,
                             wide.data(), &size, WINHTTP_NO_HEADER_INDEX))
        return {};
    wide.resize(size / sizeof(wchar_t));
    return narrowBytes(wide);
}

// Reads the whole body; false on a transport error or past kBodyLimit.
bool readBody(HINTERNET request, std::string& body) {
    for (;;) {
        DWORD available = 0;
        if (!WinHttpQueryDataAvailable(request, &available)) return false;
        if (available == 0) return true;
        if (body.size() + available > kBodyLimit) return false;
        const size_t at = body.size();
        body.resize(at + available);
        DWORD got = 0;
        if (!WinHttpReadData(request, body.data() + at, available, &got)) return false;
        body.resize(at + got);
    }
}

}  // namespace

HttpResponse request(const HttpRequest& req) {
    HttpResponse response;
    const UrlParts parts = parseUrl(req.url);
    if (parts.host.empty() || parts.port == 0) return response;
    if (!req.proxy.empty() && req.socksProxy) return response;
    HINTERNET session = sharedSession();
    if (!session) return response;

    const std::wstring host = widenBytes(parts.host);
    Handle connection(
        WinHttpConnect(session, host.c_str(), static_cast<INTERNET_PORT>(parts.port), 0));
    if (!connection) return response;
    const std::wstring path = widenBytes(encodedPath(parts));
    Handle request(
        WinHttpOpenRequest(connection.get(), methodName(req.method), path.c_str(), nullptr,
                           WINHTTP_NO_REFERER, WINHTTP_DEFAULT_ACCEPT_TYPES,
                           WINHTTP_FLAG_ESCAPE_DISABLE | (parts.secure ? WINHTTP_FLAG_SECURE : 0)));
    if (!request) return response;
    HINTERNET r = request.get();

    WinHttpSetTimeouts(r, kConnectTimeoutMs, kConnectTimeoutMs, kRequestTimeoutMs,
                       kRequestTimeoutMs);
    DWORD redirects = 30;
    WinHttpSetOption(r, WINHTTP_OPTION_MAX_HTTP_AUTOMATIC_REDIRECTS, &redirects, sizeof redirects);
    DWORD policy = WINHTTP_OPTION_REDIRECT_POLICY_ALWAYS;
    WinHttpSetOption(r, WINHTTP_OPTION_REDIRECT_POLICY, &policy, sizeof policy);
    DWORD disabled = 0;
    if (req.noRedirect) disabled |= WINHTTP_DISABLE_REDIRECTS;
    if (req.ownCookies) disabled |= WINHTTP_DISABLE_COOKIES;
    if (disabled) WinHttpSetOption(r, WINHTTP_OPTION_DISABLE_FEATURE, &disabled, sizeof disabled);
    std::wstring proxyName;
    if (!req.proxy.empty()) {
        proxyName = widenBytes(req.proxy);
        WINHTTP_PROXY_INFO proxy{WINHTTP_ACCESS_TYPE_NAMED_PROXY, proxyName.data(), nullptr};
        if (!WinHttpSetOption(r, WINHTTP_OPTION_PROXY, &proxy, sizeof proxy)) return response;
    }

    const std::wstring headers = widenBytes(headerTextFor(req));
    if (!headers.empty())
        WinHttpAddRequestHeaders(r, headers.c_str(), static_cast<DWORD>(headers.size()),
                                 WINHTTP_ADDREQ_FLAG_ADD | WINHTTP_ADDREQ_FLAG_REPLACE);

    const std::string& body = req.byteBody.empty() ? req.bodyText : req.byteBody;
    const bool sendsBody = req.method != Method::Get && req.method != Method::Head;
    LPVOID data = sendsBody && !body.empty() ? const_cast<char*>(body.data()) : nullptr;
    const DWORD length = sendsBody ? static_cast<DWORD>(body.size()) : 0;
    if (!WinHttpSendRequest(r, WINHTTP_NO_ADDITIONAL_HEADERS, 0, data, length, length, 0) ||
        !WinHttpReceiveResponse(r, nullptr))
        return response;

    std::string raw = rawHeaders(r);
    const bool bodyRead = req.method == Method::Head || readBody(r, response.body);
    response.completed = bodyRead;
    std::string returned = returnedCookies(raw);
    response.cookies =
        req.ownCookies && req.mergeCookies ? mergeCookies(returned, req.cookies) : returned;
    if (raw.size() <= kHeaderLimit) response.headers = std::move(raw);
    return response;
}

}  // namespace korvel::http
