#pragma once
// The program's HTTP and HTTPS client (libcurl underneath).
//
// Certificates and host names are always verified. The environment variable
// KORVEL_CA_FILE, when set, names the CA bundle to trust instead of the
// system's (a PEM file); behind a company TLS proxy point it at a bundle that
// holds the company CA together with the public ones. Nothing turns
// verification off.
//
// Time-outs: 30 s to connect, 60 s for the whole request. A body larger than
// kBodyLimit ends the request as failed (callers read short texts).
// Every function here may run on several threads at once.
#include <cstddef>
#include <string>
#include <string_view>

namespace korvel::http {

inline constexpr size_t kBodyLimit = 1 << 20;

enum class Method { Get = 0, Post, Head, Put, Options, Delete, Trace, Connect };

// Index 0-7 to a method; any other value is GET.
Method methodFromIndex(int index);

struct HttpRequest {
    std::string url;  // "http://" or "https://"; no scheme means http
    Method method = Method::Get;
    std::string bodyText;      // sent (except for GET) when byteBody is empty
    std::string byteBody;      // sent for every method except GET
    std::string cookies;       // "name=value; name=value"
    bool ownCookies = false;   // bypass the shared cookie store; report returned cookies merged
    std::string extraHeaders;  // "Name: value" lines joined by "\r\n"
    bool noRedirect = false;
    std::string proxy;  // empty: direct connection
    bool socksProxy = false;
    bool addDefaultHeaders = true;
    bool normaliseHeaderNames = true;
    bool mergeCookies = true;  // with ownCookies
};

struct HttpResponse {
    std::string body;     // the whole body, whatever the status
    std::string headers;  // raw headers of the last response, "\r\n"-joined; empty above 5000 bytes
    std::string cookies;  // returned cookies (merged with the sent ones when asked)
    bool completed = false;  // the transfer ended without a transport or TLS error
};

HttpResponse request(const HttpRequest& req);

// GET of the URL; the body up to its first zero byte, UTF-8 converted to GBK
// ("?" for what GBK lacks). Empty on any failure.
std::string fetchText(std::string_view url);

}  // namespace korvel::http
