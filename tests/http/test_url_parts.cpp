#include <gtest/gtest.h>

#include "http/UrlParts.h"

using korvel::http::parseUrl;
using korvel::http::transferUrl;

namespace {

struct UrlCase {
    const char* url;
    const char* host;
    int port;
    const char* path;
    bool secure;
};

const UrlCase kCases[] = {
    {"HTTPS://Example.COM/a", "example.com", 443, "/a", true},
    {"example.com/index.html", "example.com", 80, "/index.html", false},
    {"www.example.com", "www.example.com", 80, "/", false},
    {"http://example.com:8080", "example.com", 8080, "/", false},
    {"http://Host.Example:8080/Api/WanIP.php?Q=Yes", "host.example", 8080, "/Api/WanIP.php?Q=Yes",
     false},
    {"https://127.0.0.1:8443/x", "127.0.0.1", 8443, "/x", true},
    {"https://example.com", "example.com", 443, "/", true},
    {"HtTp://example.com/", "example.com", 80, "/", false},
    // "https" without "://" is not secure, yet the port follows the "https" start.
    {"httpsite.example/p", "httpsite.example", 443, "/p", false},
    {"http://example.com:/p", "example.com", 80, "/p", false},
    {"http://example.com:80x/p", "example.com", 0, "/p", false},
    {"http://example.com:70000/p", "example.com", 0, "/p", false},
    // A query right after the host or port.
    {"http://h:8080?x=1", "h", 8080, "/?x=1", false},
    {"HTTPS://H.Example?Q=A/b", "h.example", 443, "/?Q=A/b", true},
    {"http://h:80x?x=1", "h", 0, "/?x=1", false},
    {"http://h:?x=1", "h", 80, "/?x=1", false},
    // The path is kept as given, a space included; the transfer encodes it.
    {"http://h/a b?c d", "h", 80, "/a b?c d", false},
};

TEST(UrlParts, SplitsHostPortPathAndScheme) {
    for (const UrlCase& c : kCases) {
        SCOPED_TRACE(c.url);
        const auto parts = parseUrl(c.url);
        EXPECT_EQ(parts.host, c.host);
        EXPECT_EQ(parts.port, c.port);
        EXPECT_EQ(parts.path, c.path);
        EXPECT_EQ(parts.secure, c.secure);
    }
}

TEST(UrlParts, TransferUrlIsBuiltFromTheParts) {
    const struct {
        const char* url;
        const char* transfer;
    } cases[] = {
        {"HTTPS://Example.COM/Path", "https://example.com:443/Path"},
        {"example.com:8080", "http://example.com:8080/"},
        {"http://h:8080?x=1", "http://h:8080/?x=1"},
        {"http://h/a b?c d", "http://h:80/a%20b?c%20d"},
        // Already encoded stays as it is; reserved characters keep their meaning.
        {"http://h/a%20b/c?d=e&f=%2F#g", "http://h:80/a%20b/c?d=e&f=%2F#g"},
        // Control characters (a line break would end the request line) and bytes
        // beyond ASCII (GBK text) travel as their bytes' codes.
        {"http://h/x\r\n\tHost: y", "http://h:80/x%0D%0A%09Host:%20y"},
        {"http://h/\xB2\xE2\x7F", "http://h:80/%B2%E2%7F"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.url);
        EXPECT_EQ(transferUrl(parseUrl(c.url)), c.transfer);
    }
}

}  // namespace
