#include <gtest/gtest.h>

#include "announce/http/UrlParts.h"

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
    EXPECT_EQ(transferUrl(parseUrl("HTTPS://Example.COM/Path")), "https://example.com:443/Path");
    EXPECT_EQ(transferUrl(parseUrl("example.com:8080")), "http://example.com:8080/");
}

}  // namespace
