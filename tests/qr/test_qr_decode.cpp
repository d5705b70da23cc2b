// Every symbol the encoder makes is read back by an independent reader (zbarimg): versions
// 1 to 40 at levels L, M, Q and H in numeric, alphanumeric and byte mode.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "qr/QrPicture.h"
#include "qr/QrTestSupport.h"
#include "qr/SymbolEncoder.h"
#include "qr/TerminalRender.h"
#include "qr/ZbarReader.h"

namespace korvel::qr {
namespace {

using testing::gbk;
using testing::kDataCodewords;
using testing::zbarRead;

class TempDir {
public:
    TempDir() {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "korvel-qr-XXXXXX").string();
        path_ = mkdtemp(pattern.data());
    }
    ~TempDir() { std::filesystem::remove_all(path_); }
    std::string file(const std::string& name) const { return (path_ / name).string(); }

private:
    std::filesystem::path path_;
};

void writeFile(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<long>(bytes.size()));
}

int numericBits(int digits) {
    return 10 * (digits / 3) + (digits % 3 == 2 ? 7 : digits % 3 == 1 ? 4 : 0);
}
int alphanumericBits(int chars) { return 11 * (chars / 2) + 6 * (chars % 2); }

// The longest text of the mode whose data bits take at most `bytes` bytes, as UTF-8.
std::string textFilling(Mode mode, int bytes, std::mt19937& random) {
    std::string out;
    switch (mode) {
        case Mode::numeric: {
            int digits = 0;
            while ((numericBits(digits + 1) + 7) / 8 <= bytes) ++digits;
            for (int i = 0; i < digits; ++i) out += static_cast<char>('0' + random() % 10);
            break;
        }
        case Mode::alphanumeric: {
            static const std::string set = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ $%*+-./:";
            int chars = 0;
            while ((alphanumericBits(chars + 1) + 7) / 8 <= bytes) ++chars;
            out += 'K';  // at least one non-digit
            for (int i = 1; i < chars; ++i) out += set[random() % set.size()];
            break;
        }
        case Mode::byte: {
            // Chinese characters (3 UTF-8 bytes each) and small letters, exactly `bytes` long.
            static const char* const hanzi[] = {"二", "维", "码", "扫", "描", "连", "接",
                                                "电", "脑", "手", "机", "条", "中", "文"};
            out += 'q';
            while (static_cast<int>(out.size()) < bytes) {
                if (static_cast<int>(out.size()) + 3 <= bytes && random() % 2 == 0)
                    out += hanzi[random() % 14];
                else
                    out += static_cast<char>('a' + random() % 26);
            }
            break;
        }
    }
    return out;
}

struct Made {
    std::string file;
    std::string utf8;
    int version;
};

TEST(QrDecode, EveryVersionLevelAndModeReadsBackByteForByte) {
    ASSERT_TRUE(testing::haveZbarimg()) << "zbarimg (zbar-tools) is needed";
    TempDir dir;
    std::mt19937 random(2026);
    const Mode modes[] = {Mode::numeric, Mode::alphanumeric, Mode::byte};
    const EcLevel levels[] = {EcLevel::L, EcLevel::M, EcLevel::Q, EcLevel::H};
    int symbols = 0;
    for (Mode mode : modes) {
        for (EcLevel level : levels) {
            std::vector<Made> batch;
            for (int version = 1; version <= 40; ++version) {
                // Fill the version to its limit: data codewords - 3 bytes of data bits.
                const int limit = kDataCodewords[version - 1][static_cast<int>(level)] - 3;
                const std::string utf8 = textFilling(mode, limit, random);
                const std::string text = gbk(utf8);
                ASSERT_EQ(korvel::text::gbkToUtf8(text), utf8);
                const std::string where = "mode " + std::to_string(static_cast<int>(mode)) +
                                          " level " + levelLetter(level) + " version " +
                                          std::to_string(version);
                auto symbol = encodeSymbol(text, level);
                ASSERT_TRUE(symbol.ok()) << where;
                ASSERT_EQ(symbol.value().mode(), mode) << where;
                ASSERT_EQ(symbol.value().version(), version) << where;
                ASSERT_EQ(symbol.value().modules().width(), 17 + 4 * version) << where;

                const int size = (17 + 4 * version + 4) * 3;  // three pixels per module
                const char letter[2] = {levelLetter(level), 0};
                auto picture =
                    createQrPicture(text, std::string_view(letter), size, size, 0xFFFFFF, 0x000000);
                ASSERT_TRUE(picture.ok()) << where;
                const std::string file = dir.file(std::to_string(symbols++) + ".bmp");
                writeFile(file, picture.value());
                batch.push_back({file, utf8, version});
            }
            // One reader run per batch; on a mismatch, find the symbols that failed.
            std::vector<std::string> files;
            std::string expected;
            for (const Made& m : batch) {
                files.push_back(m.file);
                expected += m.utf8;
            }
            std::string read;
            if (zbarRead(files, read) && read == expected) continue;
            for (const Made& m : batch) {
                std::string one;
                const bool ok = zbarRead({m.file}, one);
                EXPECT_TRUE(ok && one == m.utf8)
                    << "mode " << static_cast<int>(mode) << " level " << levelLetter(level)
                    << " version " << m.version << ": read \"" << one << "\"";
            }
        }
    }
    EXPECT_EQ(symbols, 480);
}

// The connection code as the main window draws it: level M into 110 x 110 pixels.
TEST(QrDecode, ConnectionPayloadInThePictureBoxSize) {
    ASSERT_TRUE(testing::haveZbarimg());
    TempDir dir;
    std::string payload = "11";
    for (int i = 0; i < 10; ++i) payload += "$$192.168.100." + std::to_string(100 + i) + ":10115";
    payload += "$$203.0.113.250:10115";
    auto symbol = encodeSymbol(payload, EcLevel::M);
    ASSERT_TRUE(symbol.ok());
    EXPECT_EQ(symbol.value().mode(), Mode::alphanumeric);
    EXPECT_LE(symbol.value().version(), 9);
    auto picture = createQrPicture(payload, "M", 110, 110, 0xFFFFFF, 0);
    ASSERT_TRUE(picture.ok());
    // At one pixel per module the reader needs the picture enlarged; ImageMagick scales it
    // without smoothing.
    writeFile(dir.file("code.bmp"), picture.value());
    ASSERT_EQ(
        std::system(("convert " + testing::shellQuote(dir.file("code.bmp")) +
                     " -filter point -resize 400% " + testing::shellQuote(dir.file("code.png")))
                        .c_str()),
        0);
    std::string read;
    ASSERT_TRUE(zbarRead({dir.file("code.png")}, read));
    EXPECT_EQ(read, payload);
}

// The terminal drawing, turned back into pixels the way a terminal with light text on a
// dark background shows it, reads back too.
TEST(QrDecode, TerminalRenderingReadsBack) {
    ASSERT_TRUE(testing::haveZbarimg());
    TempDir dir;
    const std::string utf8 = "2$$192.168.1.5:115$$10.0.0.8:115 终端";
    auto symbol = encodeSymbol(gbk(utf8), EcLevel::M);
    ASSERT_TRUE(symbol.ok());
    for (bool ansi : {false, true}) {
        SCOPED_TRACE(ansi);
        std::string text = renderTerminal(symbol.value(), ansi);
        // Strip the colour codes, then map each half block to two light/dark cells.
        if (ansi) {
            for (const char* code : {"\x1b[40;97m", "\x1b[0m"}) {
                for (size_t at; (at = text.find(code)) != std::string::npos;)
                    text.erase(at, std::string(code).size());
            }
        }
        std::vector<std::vector<bool>> light;  // rows of cells
        size_t lineStart = 0;
        while (lineStart < text.size()) {
            const size_t end = text.find('\n', lineStart);
            ASSERT_NE(end, std::string::npos);
            std::vector<bool> top, bottom;
            for (size_t i = lineStart; i < end;) {
                if (text[i] == ' ') {
                    top.push_back(false), bottom.push_back(false), ++i;
                    continue;
                }
                const std::string ch = text.substr(i, 3);
                ASSERT_TRUE(ch == "█" || ch == "▀" || ch == "▄") << ch;
                top.push_back(ch != "▄");
                bottom.push_back(ch != "▀");
                i += 3;
            }
            light.push_back(top);
            light.push_back(bottom);
            lineStart = end + 1;
        }
        const int n = symbol.value().matrixWidth();
        ASSERT_EQ(light[0].size(), static_cast<size_t>(n + 8));
        ASSERT_GE(light.size(), static_cast<size_t>(n + 8));
        // The quiet zone of 4 is light and the symbol sits inside it unchanged.
        for (int y = 0; y < n + 8; ++y)
            for (int x = 0; x < n + 8; ++x) {
                const bool inside = x >= 4 && y >= 4 && x < n + 4 && y < n + 4;
                const bool expected = !inside || !symbol.value().isDark(x - 4, y - 4);
                ASSERT_EQ(light[static_cast<size_t>(y)][static_cast<size_t>(x)], expected)
                    << x << "," << y;
            }
        // As a picture (light cells white, 4 pixels per cell) it reads back.
        const int side = (n + 8) * 4;
        const int rowSize = (side * 3 + 3) / 4 * 4;
        std::vector<uint8_t> bmp(54 + static_cast<size_t>(rowSize) * side, 0);
        auto put32 = [&](size_t at, uint32_t v) {
            for (int i = 0; i < 4; ++i)
                bmp[at + static_cast<size_t>(i)] = static_cast<uint8_t>(v >> (8 * i));
        };
        bmp[0] = 'B', bmp[1] = 'M';
        put32(2, static_cast<uint32_t>(bmp.size()));
        put32(10, 54), put32(14, 40), put32(18, static_cast<uint32_t>(side)),
            put32(22, static_cast<uint32_t>(side));
        bmp[26] = 1, bmp[28] = 24;
        for (int y = 0; y < side; ++y)
            for (int x = 0; x < side; ++x)
                if (light[static_cast<size_t>(y / 4)][static_cast<size_t>(x / 4)])
                    for (int c = 0; c < 3; ++c)
                        bmp[54 + static_cast<size_t>(rowSize) * (side - 1 - y) +
                            3 * static_cast<size_t>(x) + static_cast<size_t>(c)] = 0xFF;
        const std::string file = dir.file(ansi ? "ansi.bmp" : "plain.bmp");
        writeFile(file, bmp);
        std::string read;
        ASSERT_TRUE(zbarRead({file}, read));
        EXPECT_EQ(read, utf8);
    }
}

}  // namespace
}  // namespace korvel::qr
