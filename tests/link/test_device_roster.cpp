#include <gtest/gtest.h>

#include "link/DeviceRoster.h"
#include "link/LinkTexts.h"

using namespace korvel::link;

namespace {
struct Sent {
    std::string address, text;
    int wait;
};
struct RecordingTransport : LinkTransport {
    std::vector<Sent> sent;
    void send(const std::string& a, const std::string& t, int w) override {
        sent.push_back({a, t, w});
    }
    void disconnect(const std::string&) override {}
};
std::vector<std::string> addresses(const DeviceRoster& r) {
    std::vector<std::string> out;
    for (const auto& e : r.entries()) out.push_back(e.address);
    return out;
}
}  // namespace

TEST(DeviceRoster, SameIpv4AddressKeepsOneEntryMovedToTheEnd) {
    DeviceRoster r;
    r.addPhone("192.168.1.5:4000", 60);
    r.addPhone("192.168.1.6:4000", 61);
    r.addPhone("192.168.1.5:4001", 62);
    ASSERT_EQ(addresses(r), (std::vector<std::string>{"192.168.1.6:4000", "192.168.1.5:4001"}));
    EXPECT_EQ(r.entries()[1].version, 62);
    // "192.168.1.50" is another address, not a match of "192.168.1.5".
    r.addPhone("192.168.1.50:1", 1);
    EXPECT_EQ(r.size(), 3u);
    EXPECT_EQ(r.summary(), gbk("已连接3台设备"));
}

TEST(DeviceRoster, ClientLeftNeedsTheExactAddress) {
    DeviceRoster r;
    r.addPhone("10.0.0.1:5000", 62);
    r.addPhone("10.0.0.2:5000", 61);
    EXPECT_FALSE(r.clientLeft("10.0.0.1:5001"));
    EXPECT_FALSE(r.clientLeft("10.0.0.1"));
    EXPECT_TRUE(r.clientLeft("10.0.0.1:5000"));
    EXPECT_EQ(addresses(r), std::vector<std::string>{"10.0.0.2:5000"});
    EXPECT_EQ(r.entries()[0].version, 61);
    EXPECT_EQ(r.summary(), gbk("已连接1台设备"));
}

TEST(DeviceRoster, TwentyFirstPhoneIsListedAndReceivesLoginOut) {
    DeviceRoster r;
    for (int i = 1; i <= 21; ++i) r.addPhone("10.0.0." + std::to_string(i) + ":7", i);
    EXPECT_EQ(r.size(), 21u);
    EXPECT_EQ(r.summary(), gbk("已连接21台设备"));
    RecordingTransport t;
    r.broadcastLoginOut(t);
    ASSERT_EQ(t.sent.size(), 21u);
    for (size_t i = 0; i < t.sent.size(); ++i) {
        EXPECT_EQ(t.sent[i].address, r.entries()[i].address);
        EXPECT_EQ(t.sent[i].text, "loginout");
        EXPECT_EQ(t.sent[i].wait, 1);
    }
}

TEST(DeviceRoster, FetchAllTestsEveryPhoneAgainstItsOwnVersion) {
    DeviceRoster r;
    r.addPhone("10.0.0.1:1", 61);
    r.addPhone("10.0.0.2:1", 70);
    r.addPhone("10.0.0.3:1", 62);
    r.clientLeft("10.0.0.2:1");
    auto steps = planFetchAll(r);
    ASSERT_EQ(steps.size(), 2u);
    EXPECT_FALSE(steps[0].send);
    EXPECT_EQ(steps[0].messageText,
              gbk("目标客户端版本低：10.0.0.1\r\n使用该功能需升级至V5.1.3及以上版本"));
    EXPECT_TRUE(steps[1].send);
    EXPECT_EQ(steps[1].address, "10.0.0.3:1");
    EXPECT_TRUE(planFetchAll(DeviceRoster{}).empty());
}
