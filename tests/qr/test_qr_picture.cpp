// The QR picture: checks at the entry, size defaults, layout and the BMP file.
#include <gtest/gtest.h>

#include <string>

#include "qr/BmpReader.h"
#include "qr/QrPicture.h"
#include "qr/QrTestSupport.h"
#include "qr/SymbolEncoder.h"

namespace korvel::qr {
namespace {

using testing::Bmp;
using testing::gbk;
using testing::le16;
using testing::le32;
using testing::reportUtf8;

constexpr uint32_t kWhite = 0xFFFFFF;
constexpr uint32_t kBlack = 0;

// Byte-mode texts of n letters land on known versions at level M: up to 13 bytes version 1,
// 14-25 version 2, 150-179 version 9.
std::string lettersFor(int version) {
    switch (version) {
        case 1:
            return std::string(10, 'a');
        case 2:
            return std::string(20, 'b');
        case 9:
            return std::string(170, 'c');
        default:
            return {};
    }
}

TEST(QrPictureLayout, ScaleAndOffsets) {
    struct Case {
        int n, width, height;
        PictureLayout expected;
    } cases[] = {
        {25, 110, 110, {110, 110, 3, 17, 17}},  // version 2: q = 29
        {53, 110, 110, {110, 110, 1, 28, 28}},  // version 9: q = 57
        {21, 200, 100, {200, 100, 4, 58, 8}},   // version 1: 8 across, 4 down
        {21, 20, 20, {25, 25, 1, 2, 2}},        // picture smaller than symbol + quiet zone
        {105, 110, 110, {110, 110, 1, 2, 2}},   // version 22: q = 109, still whole
        {177, 110, 110, {181, 181, 1, 2, 2}},   // version 40
        {21, 100, 100, {100, 100, 4, 8, 8}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.n) + " in " + std::to_string(c.width) + "x" +
                     std::to_string(c.height));
        const PictureLayout l = pictureLayout(c.n, c.width, c.height);
        EXPECT_EQ(l.renderWidth, c.expected.renderWidth);
        EXPECT_EQ(l.renderHeight, c.expected.renderHeight);
        EXPECT_EQ(l.scale, c.expected.scale);
        EXPECT_EQ(l.left, c.expected.left);
        EXPECT_EQ(l.top, c.expected.top);
    }
}

// Every pixel of the picture against the symbol: module colour inside the symbol's area,
// background everywhere else (quiet zone and margins).
TEST(QrPicture, PixelsFollowTheSymbolAtItsScaleAndOffset) {
    struct Case {
        int version, width, height;
        int scale, left, top;
    } cases[] = {
        {2, 110, 110, 3, 17, 17},
        {9, 110, 110, 1, 28, 28},
        {1, 200, 100, 4, 58, 8},
        {1, 20, 20, 1, 2, 2},  // cut at the right and bottom
    };
    const uint32_t background = 0x00FF00;  // green
    const uint32_t foreground = 0x800000;  // dark blue (blue in the third byte)
    for (const Case& c : cases) {
        SCOPED_TRACE("version " + std::to_string(c.version) + " in " + std::to_string(c.width) +
                     "x" + std::to_string(c.height));
        const std::string text = lettersFor(c.version);
        auto symbol = encodeSymbol(text, EcLevel::M);
        ASSERT_TRUE(symbol.ok());
        ASSERT_EQ(symbol.value().version(), c.version);
        auto picture = createQrPicture(text, "M", c.width, c.height, background, foreground);
        ASSERT_TRUE(picture.ok());
        const Bmp bmp{picture.value()};
        ASSERT_EQ(bmp.width(), c.width);
        ASSERT_EQ(bmp.height(), c.height);
        const int n = symbol.value().matrixWidth();
        int wrong = 0;
        for (int y = 0; y < c.height; ++y) {
            for (int x = 0; x < c.width; ++x) {
                const int mx = (x - c.left) / c.scale, my = (y - c.top) / c.scale;
                const bool inside = x >= c.left && y >= c.top && mx < n && my < n;
                const bool dark = inside && symbol.value().isDark(mx, my);
                if (bmp.pixel(x, y) != (dark ? foreground : background)) ++wrong;
            }
        }
        EXPECT_EQ(wrong, 0);
        // The finder's corner module is the first foreground pixel.
        EXPECT_EQ(bmp.pixel(c.left, c.top), foreground);
        EXPECT_EQ(bmp.pixel(c.left - 1, c.top), background);
        EXPECT_EQ(bmp.pixel(0, 0), background);
    }
}

TEST(QrPicture, BmpHeaderAndRowPadding) {
    struct Case {
        int width, height;
        size_t rowSize;
    } cases[] = {{110, 110, 332}, {100, 100, 300}, {101, 57, 304}, {99, 30, 300}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.width);
        auto picture = createQrPicture("HELLO", "L", c.width, c.height, kWhite, kBlack);
        ASSERT_TRUE(picture.ok());
        const std::vector<uint8_t>& b = picture.value();
        ASSERT_EQ(b.size(), 54 + c.rowSize * static_cast<size_t>(c.height));
        EXPECT_EQ(b[0], 'B');
        EXPECT_EQ(b[1], 'M');
        EXPECT_EQ(le32(b, 2), b.size());
        EXPECT_EQ(le16(b, 6), 0u);
        EXPECT_EQ(le16(b, 8), 0u);
        EXPECT_EQ(le32(b, 10), 54u);
        EXPECT_EQ(le32(b, 14), 40u);
        EXPECT_EQ(le32(b, 18), static_cast<uint32_t>(c.width));
        EXPECT_EQ(le32(b, 22), static_cast<uint32_t>(c.height));
        EXPECT_EQ(le16(b, 26), 1u);
        EXPECT_EQ(le16(b, 28), 24u);
        for (size_t at : {30u, 34u, 38u, 42u, 46u, 50u}) EXPECT_EQ(le32(b, at), 0u) << at;
    }
}

TEST(QrPicture, ColoursAreRedInTheLowestByteAndRowsBottomUp) {
    // 200 x 100 with version 1: the symbol spans rows 8..91, the quiet zone above it.
    const uint32_t red = 0x0000FF, blue = 0xFF0000;
    auto picture = createQrPicture(lettersFor(1), "M", 200, 100, red, blue);
    ASSERT_TRUE(picture.ok());
    const std::vector<uint8_t>& b = picture.value();
    // The first stored row is the picture's bottom row: background, stored blue-green-red.
    EXPECT_EQ(b[54], 0x00);
    EXPECT_EQ(b[55], 0x00);
    EXPECT_EQ(b[56], 0xFF);
    // The top-left finder corner (58, 8) lies in stored row 100 - 1 - 8.
    const size_t at = 54 + 600 * static_cast<size_t>(100 - 1 - 8) + 3 * 58;
    EXPECT_EQ(b[at], 0xFF);
    EXPECT_EQ(b[at + 1], 0x00);
    EXPECT_EQ(b[at + 2], 0x00);
}

TEST(QrPicture, SizesNotAboveZeroBecome100) {
    struct Case {
        int width, height, expectedWidth, expectedHeight;
    } cases[] = {{0, 0, 100, 100}, {0, 50, 100, 50}, {60, -5, 60, 100}, {-1, -1, 100, 100}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
        auto picture = createQrPicture("12345", std::nullopt, c.width, c.height, kWhite, kBlack);
        ASSERT_TRUE(picture.ok());
        const Bmp bmp{picture.value()};
        EXPECT_EQ(bmp.width(), c.expectedWidth);
        EXPECT_EQ(bmp.height(), c.expectedHeight);
    }
}

TEST(QrPicture, LevelLetterIsCheckedAndDefaultsToL) {
    const std::string text = lettersFor(2);
    auto levelOf = [&](std::optional<std::string_view> level) -> std::optional<EcLevel> {
        auto picture = createQrPicture(text, level, 110, 110, kWhite, kBlack);
        if (!picture.ok()) return std::nullopt;
        // Compare against the symbol at each level.
        for (EcLevel l : {EcLevel::L, EcLevel::M, EcLevel::Q, EcLevel::H}) {
            auto symbol = encodeSymbol(text, l).value();
            const PictureLayout layout = pictureLayout(symbol.matrixWidth(), 110, 110);
            const Bmp bmp{picture.value()};
            bool same = true;
            for (int y = 0; y < symbol.matrixWidth() && same; ++y)
                for (int x = 0; x < symbol.matrixWidth() && same; ++x)
                    same =
                        (bmp.pixel(layout.left + x * layout.scale, layout.top + y * layout.scale) ==
                         kBlack) == symbol.isDark(x, y);
            if (same) return l;
        }
        return std::nullopt;
    };
    EXPECT_EQ(levelOf(std::nullopt), EcLevel::L);
    EXPECT_EQ(levelOf("m"), EcLevel::M);
    EXPECT_EQ(levelOf("M"), EcLevel::M);
    EXPECT_EQ(levelOf("q"), EcLevel::Q);
    EXPECT_EQ(levelOf("H"), EcLevel::H);

    for (const char* bad : {"M ", "", "X", "LM", " L", "\xA3\xCD" /* full-width M */}) {
        SCOPED_TRACE(bad);
        auto picture = createQrPicture(text, std::string_view(bad), 110, 110, kWhite, kBlack);
        ASSERT_FALSE(picture.ok());
        EXPECT_EQ(reportUtf8(picture.error()),
                  "异常来源：[二维码模块]\r\n方法名称：创建二维码()\r\n"
                  "异常信息：容错等级必须为L、M、Q、H四个之一。");
    }
}

TEST(QrPicture, TextOfSpacesOnlyIsReportedButInnerSpacesAreEncoded) {
    for (const char* utf8 : {"", " ", "   ", "　", " 　 　"}) {
        SCOPED_TRACE(utf8);
        auto picture = createQrPicture(gbk(utf8), "M", 110, 110, kWhite, kBlack);
        ASSERT_FALSE(picture.ok());
        EXPECT_EQ(reportUtf8(picture.error()),
                  "异常来源：[二维码模块]\r\n方法名称：编码()\r\n异常信息：没有编码内容");
    }
    // The spaces stay in the encoded text: the picture equals the one of the text with them.
    const std::string spaced = gbk(" a　b ");
    auto picture = createQrPicture(spaced, "M", 110, 110, kWhite, kBlack);
    ASSERT_TRUE(picture.ok());
    const QrSymbol symbol = encodeSymbol(spaced, EcLevel::M).value();
    const QrSymbol squeezed = encodeSymbol("ab", EcLevel::M).value();
    ASSERT_NE(symbol.modules(), squeezed.modules());
    const PictureLayout layout = pictureLayout(symbol.matrixWidth(), 110, 110);
    const Bmp bmp{picture.value()};
    for (int y = 0; y < symbol.matrixWidth(); ++y)
        for (int x = 0; x < symbol.matrixWidth(); ++x)
            ASSERT_EQ(
                bmp.pixel(layout.left + x * layout.scale, layout.top + y * layout.scale) == kBlack,
                symbol.isDark(x, y));
}

TEST(QrPicture, SpaceRemovalWalksDoubleByteCharacters) {
    // A1 A1 only counts as a full-width space on a character boundary: in "\xB0\xA1\xA1\xC0"
    // the characters are B0 A1 and A1 C0.
    EXPECT_EQ(withoutSpaces("\xB0\xA1\xA1\xC0"), "\xB0\xA1\xA1\xC0");
    EXPECT_EQ(withoutSpaces("\xB0\xA1\xA1\xA1"), "\xB0\xA1");
    EXPECT_EQ(withoutSpaces("\xA1\xA1x\xA1\xA1 y"), "xy");
    EXPECT_EQ(withoutSpaces(gbk("中 文　")), gbk("中文"));
}

}  // namespace
}  // namespace korvel::qr
