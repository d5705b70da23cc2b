// `korvel qr` run as a separate program, its pictures read back by zbarimg.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/wait.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "qr/BmpReader.h"
#include "qr/ZbarReader.h"

namespace korvel::qr {
namespace {

using testing::shellQuote;

struct Finished {
    int exitCode;
    std::string out, err;
};

class QrCli : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "korvel-qr-cli-XXXXXX").string();
        dir_ = mkdtemp(pattern.data());
    }
    void TearDown() override { std::filesystem::remove_all(dir_); }

    std::string path(const std::string& name) const { return (dir_ / name).string(); }

    static std::string slurp(const std::string& file) {
        std::ifstream in(file, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

    Finished run(const std::vector<std::string>& args) const {
        std::string command = shellQuote(KORVEL_BIN) + " qr";
        for (const auto& a : args) command += " " + shellQuote(a);
        command +=
            " >" + shellQuote(path("stdout")) + " 2>" + shellQuote(path("stderr")) + " </dev/null";
        const int status = std::system(command.c_str());
        return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, slurp(path("stdout")),
                slurp(path("stderr"))};
    }

private:
    std::filesystem::path dir_;
};

TEST_F(QrCli, WritesAPictureThatReadsBack) {
    struct Case {
        std::vector<std::string> options;
        std::string text;
        int width, height;
    } cases[] = {
        {{"--size", "300x300", "--level", "q"}, "扫描 Korvel 二维码", 300, 300},
        {{}, "2$$192.168.1.5:115$$10.0.0.8:115", 100, 100},  // default size and level
        {{"--size", "640x480", "--level", "H", "--"}, "--looks-like-an-option", 640, 480},
    };
    ASSERT_TRUE(testing::haveZbarimg());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        std::vector<std::string> args = {"--out", path("code.bmp")};
        args.insert(args.end(), c.options.begin(), c.options.end());
        args.push_back(c.text);
        const Finished r = run(args);
        ASSERT_EQ(r.exitCode, 0) << r.err;
        const std::string file = slurp(path("code.bmp"));
        const std::vector<uint8_t> bytes(file.begin(), file.end());
        const testing::Bmp bmp{bytes};
        EXPECT_EQ(bmp.width(), c.width);
        EXPECT_EQ(bmp.height(), c.height);
        // Small pictures are enlarged for the reader without smoothing.
        ASSERT_EQ(std::system(("convert " + shellQuote(path("code.bmp")) +
                               " -filter point -resize 400% " + shellQuote(path("code.png")))
                                  .c_str()),
                  0);
        std::string read;
        ASSERT_TRUE(testing::zbarRead({path("code.png")}, read));
        EXPECT_EQ(read, c.text);
    }
}

TEST_F(QrCli, DrawsForTheTerminal) {
    for (bool ansi : {false, true}) {
        SCOPED_TRACE(ansi);
        std::vector<std::string> args = {"--terminal", "HELLO"};
        if (ansi) args.insert(args.begin(), "--ansi");
        const Finished r = run(args);
        ASSERT_EQ(r.exitCode, 0) << r.err;
        // Version 1 (21 modules) with a quiet zone of 4: 29 cells, 15 lines.
        size_t lines = 0;
        for (char c : r.out) lines += c == '\n';
        EXPECT_EQ(lines, 15u);
        std::string quietLine;
        for (int i = 0; i < 29; ++i) quietLine += "█";
        const std::string first = r.out.substr(0, r.out.find('\n'));
        EXPECT_EQ(first, ansi ? "\x1b[40;97m" + quietLine + "\x1b[0m" : quietLine);
    }
}

TEST_F(QrCli, ErrorsGoToStandardErrorWithAnExitCode) {
    struct Case {
        std::vector<std::string> args;
        int exitCode;
        std::string message;
    } cases[] = {
        {{"--terminal", "--level", "X", "HELLO"}, 1, "容错等级必须为L、M、Q、H四个之一。"},
        {{"--terminal", "   　"},
         1,
         "异常来源：[二维码模块]\n方法名称：编码()\n异常信息：没有编码内容"},
        {{"--out", "unused.bmp", "--level", "M ", "abc"}, 1, "程序运行异常提示"},
        {{"--terminal", "--service-url", "http://:0"},
         1,
         "no TEXT given and the connection payload is not available"},
        {{"--terminal", "smile 😀"}, 1, "GBK cannot hold"},
        {{"--out", "/nonexistent-dir/x.bmp", "abc"}, 1, "cannot write"},
        {{"abc"}, 2, "either --out FILE.bmp or --terminal"},
        {{"--terminal", "--size", "0x10", "abc"}, 2, "--size needs WxH"},
        {{"--terminal", "a", "b"}, 2, "only one TEXT"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        const Finished r = run(c.args);
        EXPECT_EQ(r.exitCode, c.exitCode);
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
        EXPECT_TRUE(r.out.empty());
    }
}

}  // namespace
}  // namespace korvel::qr
