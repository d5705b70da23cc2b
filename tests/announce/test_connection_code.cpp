#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <thread>

#include "announce/ConnectionCode.h"
#include "announce/ConnectionPayload.h"
#include "announce/RecordingView.h"
#include "text/Gbk.h"

using namespace korvel::announce;
using korvel::testsupport::RecordingView;
using korvel::text::utf8ToGbk;

namespace {

class ConnectionCodeTest : public ::testing::Test {
protected:
    ConnectionCode::Sources sources() {
        ConnectionCode::Sources s;
        s.port = [this] { return port.load(); };
        s.localAddresses = [this] {
            std::lock_guard lock(localMutex);
            return local;
        };
        return s;
    }
    void setLocal(std::vector<std::string> addresses) {
        std::lock_guard lock(localMutex);
        local = std::move(addresses);
    }
    static std::string status(const char* addressAndPort) {
        return "status " + utf8ToGbk(std::string("等待连接（") + addressAndPort + "）");
    }

    RecordingView view;
    std::shared_ptr<PublicAddress> publicAddress = std::make_shared<PublicAddress>();
    std::atomic<int> port{115};
    std::mutex localMutex;
    std::vector<std::string> local;
};

TEST_F(ConnectionCodeTest, BuildShowsPictureThenHidesLabelThenStatus) {
    setLocal({"192.168.1.5", "10.0.0.8"});
    ConnectionCode code(view, publicAddress, sources());
    EXPECT_EQ(code.addressText(), ":115");  // a click before any build
    code.rebuildConnectionCode();
    EXPECT_EQ(view.take(), (std::vector<std::string>{
                               "failed label hidden", "picture 2$$192.168.1.5:115$$10.0.0.8:115",
                               "building label hidden", status("192.168.1.5:115")}));
    EXPECT_EQ(code.announcedAddress(), "192.168.1.5");
    EXPECT_EQ(code.addressText(), "192.168.1.5:115");
    EXPECT_EQ(code.payload(), "2$$192.168.1.5:115$$10.0.0.8:115");
    const auto bmp = view.lastBmp();
    ASSERT_GE(bmp.size(), 54u);
    EXPECT_EQ(bmp[0], 'B');
    EXPECT_EQ(bmp[1], 'M');
}

TEST_F(ConnectionCodeTest, PublicAddressComesLastAndIsNotAnnounced) {
    setLocal({"192.168.1.5"});
    publicAddress->set("203.0.113.9");
    ConnectionCode code(view, publicAddress, sources());
    code.rebuildConnectionCode();
    const auto effects = view.take();
    ASSERT_EQ(effects.size(), 4u);
    EXPECT_EQ(effects[1], "picture 2$$192.168.1.5:115$$203.0.113.9:115");
    EXPECT_EQ(code.addressText(), "192.168.1.5:115");
}

TEST_F(ConnectionCodeTest, OnlyThePublicAddressBecomesTheAnnouncedOne) {
    publicAddress->set("203.0.113.9");
    ConnectionCode code(view, publicAddress, sources());
    code.rebuildConnectionCode();
    EXPECT_EQ(view.take()[1], "picture 1$$203.0.113.9:115");
    EXPECT_EQ(code.announcedAddress(), "203.0.113.9");
}

TEST_F(ConnectionCodeTest, NoAddressShowsMessageAndKeepsLastAnnouncedAddress) {
    publicAddress->set("0.0.0.0");
    ConnectionCode code(view, publicAddress, sources());
    const std::vector<std::string> noNetwork = {
        "message " + utf8ToGbk("未检测到网络") + " / " + utf8ToGbk("提示"), "failed label shown",
        "building label hidden", status(":115")};
    code.rebuildConnectionCode();
    EXPECT_EQ(view.take(), noNetwork);

    setLocal({"10.0.0.8"});
    code.rebuildConnectionCode();
    view.take();
    setLocal({});
    code.rebuildConnectionCode();
    const auto effects = view.take();
    EXPECT_EQ(effects.back(), status("10.0.0.8:115"));
    EXPECT_EQ(std::count(effects.begin(), effects.end(), "failed label shown"), 1);
    EXPECT_EQ(code.addressText(), "10.0.0.8:115");
}

TEST_F(ConnectionCodeTest, PortChangeShowsTheNewPort) {
    setLocal({"192.168.1.5"});
    ConnectionCode code(view, publicAddress, sources());
    code.rebuildConnectionCode();
    port = 9000;
    EXPECT_EQ(code.addressText(), "192.168.1.5:9000");
    code.rebuildConnectionCode();
    const auto effects = view.take();
    EXPECT_EQ(effects[effects.size() - 3], "picture 1$$192.168.1.5:9000");
    EXPECT_EQ(effects.back(), status("192.168.1.5:9000"));
}

TEST_F(ConnectionCodeTest, QrModuleErrorIsReportedAndTheBuildStops) {
    setLocal({"192.168.1.5"});
    auto s = sources();
    s.picture = [](std::string_view, PictureSize) -> korvel::qr::QrResult<std::vector<uint8_t>> {
        return korvel::qr::makeError("编码类", "初始化二维码", "");
    };
    ConnectionCode code(view, publicAddress, s);
    code.rebuildConnectionCode();
    const auto effects = view.take();
    ASSERT_EQ(effects.size(), 2u);
    EXPECT_EQ(effects[0], "failed label hidden");
    EXPECT_TRUE(effects[1].starts_with("qr failed ")) << effects[1];
}

TEST_F(ConnectionCodeTest, BuildsFromSeveralThreadsNeverOverlap) {
    setLocal({"192.168.1.5"});
    std::atomic<int> inside{0}, most{0};
    auto s = sources();
    s.picture = [&](std::string_view payload, PictureSize size) {
        const int now = ++inside;
        most = std::max(most.load(), now);
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        --inside;
        return connectionPicture(payload, size);
    };
    ConnectionCode code(view, publicAddress, s);
    std::vector<std::thread> threads;
    for (int i = 0; i < 4; ++i)
        threads.emplace_back([&] {
            for (int j = 0; j < 3; ++j) code.rebuildConnectionCode();
        });
    for (auto& t : threads) t.join();
    EXPECT_EQ(most.load(), 1);
    // Every build's four effects stay together and in order.
    const auto effects = view.take();
    ASSERT_EQ(effects.size(), 48u);
    for (size_t i = 0; i < effects.size(); i += 4) {
        EXPECT_EQ(effects[i], "failed label hidden");
        EXPECT_EQ(effects[i + 3], status("192.168.1.5:115"));
    }
}

TEST_F(ConnectionCodeTest, LookupCompletionRebuildsWithThePublicAddress) {
    setLocal({"192.168.1.5"});
    ConnectionCode code(view, publicAddress, sources());
    code.rebuildConnectionCode();
    EXPECT_EQ(code.payload(), "1$$192.168.1.5:115");
    std::thread lookup = startPublicAddressLookup(
        publicAddress, {"https://svc/api/wanip.php", "http://svc/api/wanip_url.html"},
        [&] { code.rebuildConnectionCode(); },
        [](const std::string&) { return std::string("203.0.113.9\r\n"); });
    lookup.join();
    EXPECT_EQ(code.payload(), "2$$192.168.1.5:115$$203.0.113.9:115");
}

// zbarimg reads the picture on its own; `scale` enlarges it first (nearest
// neighbour) for codes drawn at one pixel per module.
std::string decodeWithZbar(const std::vector<uint8_t>& bmp, int scale) {
    const auto dir =
        std::filesystem::temp_directory_path() / ("korvel-code-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const auto file = dir / "code.bmp";
    std::ofstream(file, std::ios::binary)
        .write(reinterpret_cast<const char*>(bmp.data()), bmp.size());
    std::string input = file.string();
    if (scale > 1) {
        const std::string big = (dir / "big.png").string();
        const std::string cmd = "convert " + input + " -filter point -resize " +
                                std::to_string(scale * 100) + "% " + big + " 2>/dev/null";
        if (std::system(cmd.c_str()) != 0) return "convert failed";
        input = big;
    }
    std::string out;
    if (FILE* p = ::popen(("zbarimg --raw -q " + input + " 2>/dev/null").c_str(), "r")) {
        char buf[512];
        size_t n;
        while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
        ::pclose(p);
    }
    std::filesystem::remove_all(dir);
    if (!out.empty() && out.back() == '\n') out.pop_back();
    return out;
}

TEST(ConnectionPicture, ZbarReadsThePayloadBack) {
    struct Case {
        const char* name;
        std::vector<std::string> local;
        int scale;
    };
    std::vector<std::string> ten;
    for (int i = 0; i < 10; ++i) ten.push_back("192.168.100.1" + std::to_string(i));
    const Case cases[] = {
        {"two addresses", {"192.168.1.5", "10.0.0.8"}, 1},
        {"eleven addresses", ten, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string payload = ConnectionPayload(c.local, "203.0.113.9", 115);
        const auto picture = connectionPicture(payload, {});
        ASSERT_TRUE(picture.ok()) << picture.error().report();
        EXPECT_EQ(decodeWithZbar(picture.value(), c.scale), payload);
    }
}

}  // namespace
