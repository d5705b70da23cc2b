#include <gtest/gtest.h>

#include "http/FakeHttpServer.h"
#include "http/HttpFetch.h"
#include "text/Gbk.h"

using namespace korvel::http;
using korvel::testsupport::closedPort;
using korvel::testsupport::FakeHttpServer;
using korvel::testsupport::SeenRequest;

namespace {

FakeHttpServer::Handler fixed(int status, std::string body, std::string extra = "") {
    return [=](const SeenRequest&) { return FakeHttpServer::answer(status, body, extra); };
}

TEST(HttpFetch, SendsTheDefaultHeadersOfAPlainGet) {
    FakeHttpServer server(fixed(200, "ok"));
    const std::string url = server.baseUrl() + "/Api/Some.PHP?x=1";
    EXPECT_EQ(fetchText(url), "ok");
    const auto seen = server.requests();
    ASSERT_EQ(seen.size(), 1u);
    const SeenRequest& r = seen[0];
    EXPECT_EQ(r.requestLine, "GET /Api/Some.PHP?x=1 HTTP/1.1");
    EXPECT_EQ(r.header("User-Agent"), "Mozilla/4.0 (compatible; MSIE 9.0; Windows NT 6.1)");
    EXPECT_EQ(r.header("Accept"), "*/*");
    EXPECT_EQ(r.header("Referer"), url);
    EXPECT_EQ(r.header("Accept-Language"), "zh-cn");
    EXPECT_EQ(r.header("Host"), "127.0.0.1:" + std::to_string(server.port()));
    EXPECT_EQ(r.headerCount("Accept"), 1);
    EXPECT_FALSE(r.hasHeader("Content-Type"));
    EXPECT_FALSE(r.hasHeader("Expect"));
    EXPECT_FALSE(r.hasHeader("Cookie"));
}

TEST(HttpFetch, UrlWithoutSchemeGoesOverPlainHttp) {
    FakeHttpServer server(fixed(200, "plain"));
    EXPECT_EQ(fetchText("127.0.0.1:" + std::to_string(server.port())), "plain");
    ASSERT_EQ(server.requests().size(), 1u);
    EXPECT_EQ(server.requests()[0].target, "/");
}

TEST(HttpFetch, BodyTextRules) {
    struct BodyCase {
        const char* name;
        int status;
        std::string body;
        std::string expected;  // GBK
    };
    const BodyCase cases[] = {
        {"error page returned like any other", 404, "<h1>Not Found</h1>", "<h1>Not Found</h1>"},
        {"cut at the first zero byte", 200, std::string("abc\0def", 7), "abc"},
        {"Chinese comes back as GBK", 200, "条码扫描 OK", "\xCC\xF5\xC2\xEB\xC9\xA8\xC3\xE8 OK"},
        {"character outside GBK becomes ?", 200,
         "a\xF0\x9F\x98\x80"
         "b",
         "a?b"},
        {"empty body", 200, "", ""},
        {"body at the size limit", 200, std::string(kBodyLimit, 'x'), std::string(kBodyLimit, 'x')},
        {"body past the size limit fails", 200, std::string(kBodyLimit + 1, 'x'), ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FakeHttpServer server(fixed(c.status, c.body));
        EXPECT_EQ(fetchText(server.baseUrl() + "/page"), c.expected);
    }
}

TEST(HttpFetch, FollowsRedirectsUnlessAskedNotTo) {
    FakeHttpServer server([](const SeenRequest& r) {
        if (r.target == "/old") return FakeHttpServer::answer(302, "moved", "Location: /new\r\n");
        return FakeHttpServer::answer(200, "arrived");
    });
    EXPECT_EQ(fetchText(server.baseUrl() + "/old"), "arrived");

    HttpRequest req;
    req.url = server.baseUrl() + "/old";
    req.noRedirect = true;
    const HttpResponse r = request(req);
    EXPECT_EQ(r.body, "moved");
    EXPECT_TRUE(r.headers.starts_with("HTTP/1.1 302"));
    EXPECT_NE(r.headers.find("Location: /new\r\n"), std::string::npos);
}

TEST(HttpFetch, NothingListeningGivesEmptyText) {
    EXPECT_EQ(fetchText("http://127.0.0.1:" + std::to_string(closedPort()) + "/api"), "");
    HttpRequest req;
    req.url = "http://127.0.0.1:" + std::to_string(closedPort()) + "/";
    const HttpResponse r = request(req);
    EXPECT_FALSE(r.completed);
    EXPECT_EQ(r.body, "");
    EXPECT_EQ(r.headers, "");
}

TEST(HttpFetch, InvalidPortFailsWithoutConnecting) {
    EXPECT_EQ(fetchText("http://127.0.0.1:99999/"), "");
    FakeHttpServer server(fixed(200, "reached"));
    const std::string port = std::to_string(server.port());
    for (const std::string& url :
         {"http://127.0.0.1:" + port + "x?q=1", "http://127.0.0.1:" + port + "x/p",
          "http://127.0.0.1:x" + port}) {
        SCOPED_TRACE(url);
        EXPECT_EQ(fetchText(url), "");
    }
    EXPECT_TRUE(server.requests().empty());
}

TEST(HttpFetch, QueryAfterThePortAndSpacesInThePathReachTheServer) {
    FakeHttpServer server(fixed(200, "reached"));
    const struct {
        std::string url;
        const char* target;  // as the server saw it
    } cases[] = {
        {server.baseUrl() + "?x=1", "/?x=1"},
        {server.baseUrl() + "/a b/c?d e=f", "/a%20b/c?d%20e=f"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.url);
        const size_t before = server.requests().size();
        EXPECT_EQ(fetchText(c.url), "reached");
        const auto seen = server.requests();
        ASSERT_EQ(seen.size(), before + 1);
        EXPECT_EQ(seen.back().target, c.target);
        EXPECT_EQ(seen.back().header("Referer"), c.url);
    }
}

TEST(HttpFetch, ResponseHeadersKeptUpTo5000Bytes) {
    FakeHttpServer small(fixed(200, "b", "X-Pad: " + std::string(100, 'p') + "\r\n"));
    HttpRequest req;
    req.url = small.baseUrl();
    const HttpResponse r = request(req);
    EXPECT_TRUE(r.headers.starts_with("HTTP/1.1 200 OK\r\n"));
    EXPECT_TRUE(r.headers.ends_with("\r\n\r\n"));

    FakeHttpServer big(fixed(200, "body", "X-Pad: " + std::string(5000, 'p') + "\r\n"));
    req.url = big.baseUrl();
    const HttpResponse large = request(req);
    EXPECT_EQ(large.headers, "");
    EXPECT_EQ(large.body, "body");
}

TEST(HttpFetch, MethodsAndBodies) {
    struct MethodCase {
        int index;
        const char* method;
        const char* bodyText;
        const char* byteBody;
        const char* seenBody;
        const char* contentType;
    };
    const MethodCase cases[] = {
        {0, "GET", "ignored", "", "", ""},
        {1, "POST", "a=1&b=2", "", "a=1&b=2", "application/x-www-form-urlencoded"},
        {1, "POST", "text", "bytes", "bytes", "application/x-www-form-urlencoded"},
        {3, "PUT", "data", "", "data", ""},
        {4, "OPTIONS", "", "", "", ""},
        {5, "DELETE", "", "", "", ""},
        {6, "TRACE", "", "", "", ""},
        {2, "HEAD", "", "", "", ""},
        {9, "GET", "", "", "", ""},
        {-1, "GET", "", "", "", ""},
    };
    FakeHttpServer server(fixed(200, ""));
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.index) + " " + c.method);
        HttpRequest req;
        req.url = server.baseUrl() + "/m";
        req.method = methodFromIndex(c.index);
        req.bodyText = c.bodyText;
        req.byteBody = c.byteBody;
        request(req);
        const SeenRequest seen = server.requests().back();
        EXPECT_EQ(seen.method, c.method);
        EXPECT_EQ(seen.body, c.seenBody);
        EXPECT_EQ(seen.header("Content-Type"), c.contentType);
    }
}

TEST(HttpFetch, ExtraHeadersNormalisedAndTheirAgentUsed) {
    FakeHttpServer server(fixed(200, ""));
    HttpRequest req;
    req.url = server.baseUrl();
    req.extraHeaders =
        "user-agent: Scanner/2.0\r\nnot a header\r\nx-client-id: 7\r\naccept: text/plain";
    request(req);
    const SeenRequest seen = server.requests().at(0);
    EXPECT_EQ(seen.header("User-Agent"), "Scanner/2.0");
    EXPECT_EQ(seen.headerCount("User-Agent"), 1);
    EXPECT_EQ(seen.header("Accept"), "text/plain");
    EXPECT_EQ(seen.headerCount("Accept"), 1);
    EXPECT_NE(seen.headers.find("X-Client-Id: 7\r\n"), std::string::npos);
    EXPECT_EQ(seen.headers.find("not a header"), std::string::npos);
    EXPECT_EQ(seen.header("Accept-Language"), "zh-cn");
}

TEST(HttpFetch, OwnCookiesSentAndMergedWithReturnedOnes) {
    FakeHttpServer server(fixed(200, "", "Set-Cookie: a=9; Path=/\r\nSet-Cookie: c=deleted\r\n"));
    HttpRequest req;
    req.url = server.baseUrl();
    req.cookies = "a=1; b=2; c=3";
    req.ownCookies = true;
    const HttpResponse merged = request(req);
    EXPECT_EQ(server.requests().at(0).header("Cookie"), "a=1; b=2; c=3");
    EXPECT_EQ(merged.cookies, "a=9; b=2");

    req.mergeCookies = false;
    EXPECT_EQ(request(req).cookies, "a=9; c=deleted");
}

TEST(HttpFetch, SharedCookieStoreCarriesCookiesBetweenRequests) {
    FakeHttpServer server([](const SeenRequest& r) {
        // Scoped to its own path so that other tests on this host never see it.
        if (r.target == "/jar/login")
            return FakeHttpServer::answer(200, "", "Set-Cookie: korvelsid=s1; Path=/jar\r\n");
        return FakeHttpServer::answer(200, "");
    });
    fetchText(server.baseUrl() + "/jar/login");
    fetchText(server.baseUrl() + "/jar/next");
    EXPECT_EQ(server.requests().at(1).header("Cookie"), "korvelsid=s1");

    HttpRequest own;
    own.url = server.baseUrl() + "/jar/own";
    own.ownCookies = true;
    request(own);
    EXPECT_FALSE(server.requests().at(2).hasHeader("Cookie"));
}

}  // namespace

namespace {

TEST(HttpFetch, ProxyReceivesTheRequestForTheTarget) {
    FakeHttpServer proxy(fixed(200, "via proxy"));
    HttpRequest req;
    req.url = "http://target.invalid/Path";
    req.proxy = "127.0.0.1:" + std::to_string(proxy.port());
    const HttpResponse r = request(req);
    EXPECT_EQ(r.body, "via proxy");
    ASSERT_EQ(proxy.requests().size(), 1u);
    EXPECT_EQ(proxy.requests()[0].requestLine, "GET http://target.invalid/Path HTTP/1.1");
    EXPECT_EQ(proxy.requests()[0].header("Referer"), "http://target.invalid/Path");
}

}  // namespace

namespace {

TEST(HttpFetch, BodyCutShortKeepsWhatArrivedButFetchTextGivesNothing) {
    FakeHttpServer server([](const SeenRequest&) {
        return std::string(
            "HTTP/1.1 200 OK\r\nContent-Length: 100\r\nConnection: close\r\n\r\n1.2.3.4");
    });
    HttpRequest req;
    req.url = server.baseUrl();
    const HttpResponse r = request(req);
    EXPECT_FALSE(r.completed);
    EXPECT_EQ(r.body, "1.2.3.4");
    EXPECT_EQ(fetchText(server.baseUrl()), "");
}

}  // namespace
