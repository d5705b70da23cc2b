#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>

#include "announce/ConnectionCode.h"
#include "announce/ConsoleCodeView.h"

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
