#include <gtest/gtest.h>

#include <atomic>
#include <optional>

#include "announce/ConnectionPayload.h"
#include "announce/CurrentCode.h"
#include "announce/LocalAddresses.h"
#include "announce/PublicAddress.h"
#include "http/FakeHttpServer.h"
#include "http/HttpFetch.h"
#include "http/TlsFixture.h"

using namespace korvel::announce;
using namespace korvel::testsupport;

namespace {

std::string fetch(const std::string& url) { return korvel::http::fetchText(url); }

// The product web service on 127.0.0.1: the two address endpoints and one page.
// "{base}" in the recipe becomes the fake's own address. Texts go out as UTF-8.
struct FakeService {
    std::string address;  // body of /api/wanip.php; empty means a 404 without body
    std::string recipe;   // body of /api/wanip_url.html
    std::string page;     // body of /page

    std::unique_ptr<FakeHttpServer> start() const {
        auto port = std::make_shared<std::atomic<int>>(0);
        auto server = std::make_unique<FakeHttpServer>([s = *this, port](const SeenRequest& r) {
            if (r.target == "/api/wanip.php")
                return s.address.empty() ? FakeHttpServer::answer(404, "")
                                         : FakeHttpServer::answer(200, s.address);
            if (r.target == "/api/wanip_url.html") {
                std::string recipe = s.recipe;
                const size_t at = recipe.find("{base}");
                if (at != std::string::npos)
                    recipe.replace(at, 6, "http://127.0.0.1:" + std::to_string(port->load()));
                return FakeHttpServer::answer(200, recipe);
            }
            if (r.target == "/page") return FakeHttpServer::answer(200, s.page);
            return FakeHttpServer::answer(404, "not here");
        });
        port->store(server->port());
        return server;
    }
};

struct LookupCase {
    const char* name;
    FakeService service;
    const char* expected;
    std::vector<std::string> asked;  // paths the service saw, in order
};

const std::vector<std::string> kFirstOnly = {"/api/wanip.php"};
const std::vector<std::string> kBothEndpoints = {"/api/wanip.php", "/api/wanip_url.html"};
const std::vector<std::string> kAll = {"/api/wanip.php", "/api/wanip_url.html", "/page"};

TEST(PublicAddressLookup, AnswersOfTheService) {
    const LookupCase cases[] = {
        {"seven-byte answer goes on to the second endpoint",
         {"1.2.3.4", "{base}/page||<b>||</b>", "<b>198.51.100.7</b>"},
         "198.51.100.7",
         kAll},
        {"15-character address and a line break: address without the break",
         {"203.113.100.255\n", "", ""},
         "203.113.100.255",
         kFirstOnly},
        {"eight bytes are enough", {"10.0.0.1", "", ""}, "10.0.0.1", kFirstOnly},
        {"nine bytes without a dot: no address, second endpoint not asked",
         {"forbidden", "", ""},
         "0.0.0.0",
         kFirstOnly},
        {"16 bytes with a dot but not an address",
         {"error 1.0 busy!!", "", ""},
         "0.0.0.0",
         kFirstOnly},
        {"17 bytes go on to the second endpoint",
         {"address: 1.2.3.4!", "{base}/page||<b>||</b>", "<b>198.51.100.8</b>"},
         "198.51.100.8",
         kAll},
        {"second endpoint with two fields: page never fetched",
         {"", "{base}/page||<b>", "<b>198.51.100.7</b>"},
         "0.0.0.0",
         kBothEndpoints},
        {"second endpoint without ||: page never fetched",
         {"", "{base}/page", "<b>198.51.100.7</b>"},
         "0.0.0.0",
         kBothEndpoints},
        {"#引号 in the markers stands for a double quote",
         {"", "{base}/page||ip=#引号||#引号", "<i ip=\"198.51.100.9\" at=\"x\">"},
         "198.51.100.9",
         kAll},
        {"right marker missing",
         {"", "{base}/page||<b>||</b>", "<b>198.51.100.7"},
         "0.0.0.0",
         kAll},
        {"left marker missing",
         {"", "{base}/page||<b>||</b>", "198.51.100.7</b>"},
         "0.0.0.0",
         kAll},
        {"right marker searched after the left one",
         {"", "{base}/page||<b>||</b>", "</b> <b>198.51.100.10</b>"},
         "198.51.100.10",
         kAll},
        {"white space around the address dropped",
         {"", "{base}/page||<b>||</b>", "<b> 198.51.100.11\r\n</b>"},
         "198.51.100.11",
         kAll},
        {"page text that is no address",
         {"", "{base}/page||<b>||</b>", "<b>unknown.host</b>"},
         "0.0.0.0",
         kAll},
        {"number above 255",
         {"", "{base}/page||<b>||</b>", "<b>198.51.100.256</b>"},
         "0.0.0.0",
         kAll},
        {"extra fields ignored",
         {"", "{base}/page||[||]||more||fields", "ip [203.0.113.4] here"},
         "203.0.113.4",
         kAll},
    };
    for (const LookupCase& c : cases) {
        SCOPED_TRACE(c.name);
        auto server = c.service.start();

        const auto base = serviceBase(server->baseUrl());
        ASSERT_TRUE(base);
        EXPECT_EQ(PublicAddressLookup(addressEndpoints(*base), fetch), c.expected);
        std::vector<std::string> asked;
        for (const SeenRequest& r : server->requests()) asked.push_back(r.target);
        EXPECT_EQ(asked, c.asked);
    }
}

TEST(PublicAddressLookup, NoServiceGivesNoAddress) {
    const auto base = serviceBase("http://127.0.0.1:" + std::to_string(closedPort()));
    ASSERT_TRUE(base);
    EXPECT_EQ(PublicAddressLookup(addressEndpoints(*base), fetch), "0.0.0.0");
}

TEST(PublicAddressLookup, FirstEndpointOverHttpsWithTrustedAuthority) {
    TestCertificates certs;
    ASSERT_TRUE(certs.ok());
    TlsServerProcess server(certs.serverCert(), certs.serverKey(), "198.51.100.23\r\n");
    ASSERT_NE(server.port(), 0);
    ScopedEnv ca("KORVEL_CA_FILE", certs.caFile());
    const auto base = serviceBase(server.baseUrl());
    ASSERT_TRUE(base);
    EXPECT_TRUE(addressEndpoints(*base).address.starts_with("https://127.0.0.1:"));
    EXPECT_EQ(PublicAddressLookup(addressEndpoints(*base), fetch), "198.51.100.23");
}

TEST(PublicAddressLookup, CandidateRules) {
    struct Case {
        const char* candidate;
        const char* expected;
    };
    const Case cases[] = {
        {"1.2.3.4", "1.2.3.4"},
        {" 1.2.3.4\r\n", "1.2.3.4"},
        {"255.255.255.255", "255.255.255.255"},
        {"0.0.0.0", "0.0.0.0"},
        {"1.2.3", "0.0.0.0"},
        {"1.2.3.4.5", "0.0.0.0"},
        {"1.2.3.4 x", "0.0.0.0"},
        {"1..3.4", "0.0.0.0"},
        {"1.2.3.1000", "0.0.0.0"},
        {"-1.2.3.4", "0.0.0.0"},
        {"1.2.3.4.", "0.0.0.0"},
        {"", "0.0.0.0"},
        {"1.2 .3.4", "0.0.0.0"},
        {"a.b.c.d", "0.0.0.0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.candidate);
        EXPECT_EQ(acceptCandidate(c.candidate), c.expected);
    }
}

TEST(PublicAddressLookup, ThreadStoresTheResultBeforeItsCompletionRuns) {
    auto target = std::make_shared<PublicAddress>();
    EXPECT_EQ(target->get(), "");
    std::string seenInCompletion;
    std::atomic<int> fetches{0};
    std::thread t = startPublicAddressLookup(
        target, {"https://svc/api/wanip.php", "http://svc/api/wanip_url.html"},
        [&] { seenInCompletion = target->get(); },
        [&](const std::string& url) {
            ++fetches;
            return url == "https://svc/api/wanip.php" ? std::string("203.0.113.77") : std::string();
        });
    t.join();
    EXPECT_EQ(seenInCompletion, "203.0.113.77");
    EXPECT_EQ(target->get(), "203.0.113.77");
    EXPECT_EQ(fetches.load(), 1);
}

}  // namespace

namespace {

TEST(CurrentConnectionPayload, LocalAddressesThenTheServiceAnswer) {
    FakeHttpServer server([](const SeenRequest& r) {
        return r.target == "/api/wanip.php" ? FakeHttpServer::answer(200, "203.0.113.5")
                                            : FakeHttpServer::answer(404, "");
    });
    const auto local = listLocalAddresses();
    std::string expected = std::to_string(local.size() + 1);
    for (const std::string& a : local) expected += "$$" + a + ":4321";
    expected += "$$203.0.113.5:4321";
    EXPECT_EQ(currentConnectionPayload(4321, addressEndpoints(*serviceBase(server.baseUrl()))),
              expected);
    EXPECT_EQ(currentConnectionPayload(4321, std::nullopt), ConnectionPayload(local, "", 4321));
}

}  // namespace
