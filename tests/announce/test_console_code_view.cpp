#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <thread>

#include "announce/ConnectionCode.h"
#include "announce/ConnectionPayload.h"
#include "announce/ConsoleAnnouncement.h"
#include "announce/ConsoleCodeView.h"
#include "announce/LocalAddresses.h"
#include "http/FakeHttpServer.h"

using namespace korvel::announce;

namespace {

class CapturedStream {
public:
    CapturedStream() : file_(std::tmpfile()) {}
    ~CapturedStream() { std::fclose(file_); }
    std::FILE* file() { return file_; }
    std::string text() {
        std::fflush(file_);
        std::rewind(file_);
        std::string out;
        char buf[1024];
        size_t n;
        while ((n = std::fread(buf, 1, sizeof buf, file_)) > 0) out.append(buf, n);
        return out;
    }

private:
    std::FILE* file_;
};

ConnectionCode::Sources sourcesWith(std::vector<std::string> local, int port) {
    ConnectionCode::Sources s;
    s.port = [port] { return port; };
    s.localAddresses = [local] { return local; };
    return s;
}

TEST(ConsoleCodeView, PrintsPayloadDrawingAndWaitingText) {
    CapturedStream err;
    ConsoleCodeView view(err.file(), nullptr);
    ConnectionCode code(view, std::make_shared<PublicAddress>(), sourcesWith({"192.168.1.5"}, 115));
    code.rebuildConnectionCode();
    const std::string out = err.text();
    const std::string drawing = terminalDrawing("1$$192.168.1.5:115", false);
    ASSERT_FALSE(drawing.empty());
    EXPECT_NE(drawing.find("\xE2\x96\x88"), std::string::npos);  // full block
    EXPECT_EQ(out,
              "连接码: 1$$192.168.1.5:115\n" + drawing + "状态: 等待连接（192.168.1.5:115）\n");
}

TEST(ConsoleCodeView, NoNetworkBecomesAMessageLine) {
    CapturedStream err;
    ConsoleCodeView view(err.file(), nullptr);
    ConnectionCode code(view, std::make_shared<PublicAddress>(), sourcesWith({}, 115));
    code.rebuildConnectionCode();
    EXPECT_EQ(err.text(), "消息[提示]: 未检测到网络\n状态: 等待连接（:115）\n");
}

TEST(ConsoleCodeView, QrErrorIsWrittenAndEndsTheProgram) {
    CapturedStream err;
    bool ended = false;
    ConsoleCodeView view(err.file(), [&] { ended = true; });
    auto s = sourcesWith({"192.168.1.5"}, 115);
    s.picture = [](std::string_view, PictureSize) -> korvel::qr::QrResult<std::vector<uint8_t>> {
        return korvel::qr::makeError("编码类", "初始化二维码", "");
    };
    ConnectionCode code(view, std::make_shared<PublicAddress>(), s);
    code.rebuildConnectionCode();
    EXPECT_TRUE(ended);
    const std::string out = err.text();
    EXPECT_TRUE(out.starts_with("错误: 程序运行异常提示 / ")) << out;
    EXPECT_NE(out.find("初始化二维码()"), std::string::npos) << out;
    EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), 1);
}

}  // namespace

namespace {

TEST(ConsoleAnnouncement, FirstBuildAtOnceThenAgainWithThePublicAddress) {
    korvel::testsupport::FakeHttpServer service([](const korvel::testsupport::SeenRequest& r) {
        return r.target == "/api/wanip.php"
                   ? korvel::testsupport::FakeHttpServer::answer(200, "203.0.113.5")
                   : korvel::testsupport::FakeHttpServer::answer(404, "");
    });
    CapturedStream err;
    const auto local = listLocalAddresses();
    const std::string finalPayload = ConnectionPayload(local, "203.0.113.5", 4321);
    const std::string finalStatus =
        "状态: 等待连接（" + (local.empty() ? std::string("203.0.113.5") : local[0]) + ":4321）\n";

    const auto announcement = announceOnConsole(
        err.file(), [] { return 4321; }, service.baseUrl(), nullptr);
    ASSERT_TRUE(announcement.serviceUrlValid);
    std::string out;
    for (int i = 0; i < 200 && !out.ends_with(finalStatus); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        out = err.text();
    }
    EXPECT_NE(out.find("连接码: " + finalPayload + "\n"), std::string::npos) << out;
    EXPECT_TRUE(out.ends_with(finalStatus)) << out;
    // The first build, before the lookup, carried the local addresses only.
    const std::string first = local.empty()
                                  ? "消息[提示]: 未检测到网络\n"
                                  : "连接码: " + ConnectionPayload(local, "", 4321) + "\n";
    EXPECT_TRUE(out.starts_with(first)) << out;
    EXPECT_EQ(announcement.code->payload(), finalPayload);
}

TEST(ConsoleAnnouncement, InvalidServiceUrlStartsNoLookup) {
    CapturedStream err;
    const auto announcement = announceOnConsole(
        err.file(), [] { return 115; }, "http://:0", nullptr);
    EXPECT_FALSE(announcement.serviceUrlValid);
    EXPECT_EQ(announcement.code->payload(), ConnectionPayload(listLocalAddresses(), "", 115));
}

}  // namespace
