#include <gtest/gtest.h>

#include "announce/LocalAddresses.h"
#include "announce/PublicAddress.h"

using namespace korvel::announce;

namespace {

InterfaceAddress v4(const char* address, bool up = true, bool loopback = false) {
    return {address, true, up, loopback};
}

TEST(LocalAddresses, KeepsUpNonLoopbackIPv4InOrder) {
    const std::vector<InterfaceAddress> interfaces = {
        v4("127.0.0.1", true, true),
        v4("192.168.1.5"),
        {"", false, true, false},  // an IPv6 or link-layer entry
        v4("10.0.0.8", false),     // interface down
        v4("10.0.0.9"),
    };
    EXPECT_EQ(selectLocalAddresses(interfaces),
              (std::vector<std::string>{"192.168.1.5", "10.0.0.9"}));
}

TEST(LocalAddresses, AtMostTen) {
    std::vector<InterfaceAddress> interfaces;
    std::vector<std::string> expected;
    for (int i = 1; i <= 12; ++i) {
        const std::string address = "10.0.0." + std::to_string(i);
        interfaces.push_back({address, true, true, false});
        if (i <= 10) expected.push_back(address);
    }
    EXPECT_EQ(selectLocalAddresses(interfaces), expected);
}

TEST(LocalAddresses, SystemListHoldsDottedNonLoopbackAddresses) {
    const auto addresses = listLocalAddresses();
    EXPECT_LE(addresses.size(), kMaxLocalAddresses);
    for (const std::string& a : addresses) {
        SCOPED_TRACE(a);
        EXPECT_TRUE(isDottedIPv4(a));
        EXPECT_FALSE(a.starts_with("127."));
    }
}

}  // namespace
