#include <gtest/gtest.h>

#include "announce/ConnectionPayload.h"
#include "qr/SymbolEncoder.h"

using namespace korvel::announce;

namespace {

TEST(ConnectionPayload, TextForAddressesAndPort) {
    struct Case {
        const char* name;
        std::vector<std::string> local;
        const char* publicAddress;
        int port;
        const char* expected;
    };
    const Case cases[] = {
        {"two local, no public",
         {"192.168.1.5", "10.0.0.8"},
         "",
         115,
         "2$$192.168.1.5:115$$10.0.0.8:115"},
        {"one local and a public one",
         {"192.168.1.5"},
         "203.0.113.9",
         115,
         "2$$192.168.1.5:115$$203.0.113.9:115"},
        {"lookup found nothing", {"192.168.1.5"}, "0.0.0.0", 115, "1$$192.168.1.5:115"},
        {"lookup still running", {"192.168.1.5"}, "", 8080, "1$$192.168.1.5:8080"},
        {"five bytes are too short", {"192.168.1.5"}, "1.2.3", 115, "1$$192.168.1.5:115"},
        {"six bytes are enough", {"192.168.1.5"}, "1.2.34", 115, "2$$192.168.1.5:115$$1.2.34:115"},
        {"only the public address", {}, "203.0.113.9", 115, "1$$203.0.113.9:115"},
        {"nothing at all", {}, "", 115, "0"},
        {"high port", {"10.1.2.3"}, "", 65535, "1$$10.1.2.3:65535"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ConnectionPayload(c.local, c.publicAddress, c.port), c.expected);
    }
}

TEST(ConnectionPayload, ElevenLongestAddressesFitVersionNineAtLevelM) {
    std::vector<std::string> local;
    for (int i = 0; i < 10; ++i) local.push_back("255.255.255.24" + std::to_string(i));
    const std::string payload = ConnectionPayload(local, "255.255.255.255", 65535);
    ASSERT_TRUE(payload.starts_with("11$$255.255.255.240:65535$$"));
    ASSERT_TRUE(payload.ends_with("$$255.255.255.255:65535"));

    const auto symbol = korvel::qr::encodeSymbol(payload, korvel::qr::EcLevel::M);
    ASSERT_TRUE(symbol.ok()) << symbol.error().report();
    EXPECT_EQ(symbol.value().mode(), korvel::qr::Mode::alphanumeric);
    EXPECT_LE(symbol.value().version(), 9);
}

}  // namespace
