// The encoding pipeline step by step, and the symbols it produces.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <functional>
#include <random>
#include <string>
#include <thread>

#include "qr/GF256.h"
#include "qr/GfPoly.h"
#include "qr/MaskScorer.h"
#include "qr/MatrixBuilder.h"
#include "qr/QrTestSupport.h"
#include "qr/RsEncoder.h"
#include "qr/SymbolEncoder.h"

namespace korvel::qr {
namespace {

using testing::bytesOf;
using testing::gbk;
using testing::kDataCodewords;
using testing::reportUtf8;

TEST(QrModeChoice, PicksTheNarrowestModeForTheWholeText) {
    struct Case {
        const char* utf8;
        Mode mode;
    } cases[] = {
        {"0123456789", Mode::numeric},
        {"A1", Mode::alphanumeric},
        {"2$$192.168.1.5:115$$10.0.0.8:115", Mode::alphanumeric},
        {"HELLO WORLD", Mode::alphanumeric},
        {"A1a", Mode::byte},      // one small letter
        {"12345中", Mode::byte},  // one Chinese character
        {"ABC_", Mode::byte},     // not in the alphanumeric set
        {"", Mode::byte},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.utf8);
        EXPECT_EQ(SymbolEncoder::chooseMode(gbk(c.utf8)), c.mode);
        auto symbol = encodeSymbol(gbk(c.utf8), EcLevel::M);
        ASSERT_TRUE(symbol.ok());
        EXPECT_EQ(symbol.value().mode(), c.mode);
    }
}

TEST(QrDataBits, ChineseTextIsCarriedAsUtf8WithItsByteCount) {
    // "中文" is 4 GBK bytes but 6 UTF-8 bytes: the count field and data use the UTF-8 form.
    const std::string text = gbk("中文");
    ASSERT_EQ(text.size(), 4u);
    BitVector header;
    SymbolEncoder::appendModeInfo(Mode::byte, header);
    ASSERT_TRUE(SymbolEncoder::appendLengthInfo(6, 1, Mode::byte, header).ok());
    SymbolEncoder::append8BitBytes("\xE4\xB8\xAD\xE6\x96\x87", header);
    ASSERT_TRUE(SymbolEncoder::terminateBits(16, header).ok());
    // 0100 00000110 then the six bytes, shifted by 4 bits.
    std::vector<uint8_t> expected = {0x40, 0x6E, 0x4B, 0x8A, 0xDE, 0x69, 0x68, 0x70,
                                     0xEC, 0x11, 0xEC, 0x11, 0xEC, 0x11, 0xEC, 0x11};
    EXPECT_EQ(bytesOf(header), expected);

    // The same text through encodeSymbol needs 6 + 3 bytes: version 1 at every level but H.
    for (EcLevel level : {EcLevel::L, EcLevel::M, EcLevel::Q}) {
        auto symbol = encodeSymbol(text, level);
        ASSERT_TRUE(symbol.ok());
        EXPECT_EQ(symbol.value().version(), 1);
    }
    auto high = encodeSymbol(gbk("中文中"), EcLevel::H);  // 9 + 3 > 9 data codewords
    ASSERT_TRUE(high.ok());
    EXPECT_EQ(high.value().version(), 2);
}

TEST(QrDataBits, NumericAndAlphanumericGroups) {
    BitVector numeric;
    ASSERT_TRUE(SymbolEncoder::appendNumericBytes("01234567", numeric).ok());
    // 012 -> 0000001100, 345 -> 0101011001, 67 -> 1000011
    EXPECT_EQ(numeric.size(), 27u);
    EXPECT_EQ(bytesOf(numeric), (std::vector<uint8_t>{0x03, 0x15, 0x98, 0x60}));

    BitVector alnum;
    ASSERT_TRUE(SymbolEncoder::appendAlphanumericBytes("AC-42", alnum).ok());
    // AC -> 10*45+12 = 462, -4 -> 41*45+4 = 1849, 2 -> 2 in 6 bits
    BitVector expected;
    expected.appendBits(462, 11);
    expected.appendBits(1849, 11);
    expected.appendBits(2, 6);
    EXPECT_EQ(alnum.size(), 28u);
    EXPECT_EQ(alnum.bytes(), expected.bytes());
}

TEST(QrVersionChoice, InputSizePlusThreeDecidesTheVersion) {
    // Byte mode: n letters are n data bytes. Data codewords - 3 still fit; one more byte
    // moves up a version.
    struct Case {
        EcLevel level;
        int version;
    } cases[] = {{EcLevel::L, 1}, {EcLevel::M, 1},  {EcLevel::Q, 5},
                 {EcLevel::H, 9}, {EcLevel::M, 26}, {EcLevel::L, 39}};
    for (const Case& c : cases) {
        const int dataCodewords = kDataCodewords[c.version - 1][static_cast<int>(c.level)];
        SCOPED_TRACE("version " + std::to_string(c.version) + " level " + levelLetter(c.level));
        const std::string fits(static_cast<size_t>(dataCodewords - 3), 'a');
        auto atLimit = encodeSymbol(fits, c.level);
        ASSERT_TRUE(atLimit.ok());
        EXPECT_EQ(atLimit.value().version(), c.version);
        EXPECT_EQ(atLimit.value().matrixWidth(), 17 + 4 * c.version);
        EXPECT_EQ(atLimit.value().dataCodewords(), dataCodewords);

        auto oneMore = encodeSymbol(fits + "a", c.level);
        ASSERT_TRUE(oneMore.ok());
        EXPECT_EQ(oneMore.value().version(), c.version + 1);
    }
}

TEST(QrVersionChoice, TextTooLongForVersion40IsReported) {
    auto fits = encodeSymbol(std::string(2953, 'a'), EcLevel::L);
    ASSERT_TRUE(fits.ok());
    EXPECT_EQ(fits.value().version(), 40);

    auto tooLong = encodeSymbol(std::string(2954, 'a'), EcLevel::L);
    ASSERT_FALSE(tooLong.ok());
    EXPECT_EQ(reportUtf8(tooLong.error()),
              "异常来源：[编码类]\r\n方法名称：初始化二维码()\r\n异常信息：");
}

TEST(QrTermination, TerminatorThenAlternatingPadBytes) {
    struct Case {
        int usedBits;  // header and data bits before termination
        int dataCodewords;
        std::vector<uint8_t> tail;  // the bytes after the used ones
    } cases[] = {
        // 4 bits used: terminator fills the first byte, then EC 11 EC ...
        {4, 6, {0xEC, 0x11, 0xEC, 0x11, 0xEC}},
        // 14 bits: 4 terminator bits, zeros to 24 bits, one pad byte
        {14, 4, {0xEC}},
        // 46 of 48 bits: only 2 terminator bits fit, no pad byte
        {46, 6, {}},
        // exactly full: nothing is added
        {48, 6, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.usedBits);
        BitVector bits;
        for (int i = 0; i < c.usedBits; ++i) bits.appendBits(1, 1);
        ASSERT_TRUE(SymbolEncoder::terminateBits(c.dataCodewords, bits).ok());
        ASSERT_EQ(bits.size(), static_cast<size_t>(c.dataCodewords) * 8);
        const std::vector<uint8_t> all = bytesOf(bits);
        const size_t firstPad = (static_cast<size_t>(c.usedBits) + 4 + 7) / 8;
        std::vector<uint8_t> tail(all.begin() + static_cast<long>(std::min(firstPad, all.size())),
                                  all.end());
        EXPECT_EQ(tail, c.tail);
        // The bits right after the used ones are zero (the terminator).
        for (size_t i = static_cast<size_t>(c.usedBits);
             i < std::min<size_t>(firstPad * 8, bits.size()); ++i)
            EXPECT_EQ(bits.bitUnchecked(i), 0) << i;
    }

    BitVector tooMany;
    tooMany.appendBits(0, 20);
    auto overflow = SymbolEncoder::terminateBits(2, tooMany);
    ASSERT_FALSE(overflow.ok());
    EXPECT_EQ(reportUtf8(overflow.error()),
              "异常来源：[编码类]\r\n方法名称：结束数据位()\r\n异常信息：数据无法填充");
}

// The worked example of ISO/IEC 18004: "01234567" at 1-M.
TEST(QrReedSolomon, StandardExampleCodewords) {
    BitVector bits;
    SymbolEncoder::appendModeInfo(Mode::numeric, bits);
    ASSERT_TRUE(SymbolEncoder::appendLengthInfo(8, 1, Mode::numeric, bits).ok());
    ASSERT_TRUE(SymbolEncoder::appendNumericBytes("01234567", bits).ok());
    ASSERT_TRUE(SymbolEncoder::terminateBits(16, bits).ok());
    const std::vector<uint8_t> data = {0x10, 0x20, 0x0C, 0x56, 0x61, 0x80, 0xEC, 0x11,
                                       0xEC, 0x11, 0xEC, 0x11, 0xEC, 0x11, 0xEC, 0x11};
    EXPECT_EQ(bytesOf(bits), data);

    const std::vector<uint8_t> ec = {0xA5, 0x24, 0xD4, 0xC1, 0xED, 0x36, 0xC7, 0x87, 0x2C, 0x55};
    auto rs = RsEncoder::create(GF256::qrField());
    ASSERT_TRUE(rs.ok());
    auto computed = rs.value().encode(data, 10);
    ASSERT_TRUE(computed.ok());
    EXPECT_EQ(computed.value(), ec);

    // One block: the final stream is the data followed by the error correction.
    auto stream = SymbolEncoder::interleaveWithEcBytes(bits, 26, 16, 1);
    ASSERT_TRUE(stream.ok());
    std::vector<uint8_t> expected = data;
    expected.insert(expected.end(), ec.begin(), ec.end());
    EXPECT_EQ(bytesOf(stream.value()), expected);
}

TEST(QrReedSolomon, FastEncoderMatchesPolynomialDivision) {
    const GF256& field = GF256::qrField();
    auto rs = RsEncoder::create(field).value();
    std::mt19937 random(7);
    for (int n : {7, 10, 13, 17, 22, 26, 30}) {
        std::vector<uint8_t> data(static_cast<size_t>(5 + n));
        for (auto& b : data) b = static_cast<uint8_t>(random());
        data[0] = data[0] == 0 ? 1 : data[0];
        SCOPED_TRACE(n);
        // data(x) × x^n mod generator(x), through the polynomial class.
        auto shifted = GfPoly(field, data).multiplyByMonomial(n, 1);
        ASSERT_TRUE(shifted.ok());
        auto division = shifted.value().divide(rs.generator(n));
        ASSERT_TRUE(division.ok());
        std::vector<uint8_t> expected(static_cast<size_t>(n), 0);
        const GfPoly& remainder = division.value().second;
        for (int d = 0; d <= remainder.degree(); ++d)
            expected[static_cast<size_t>(n - 1 - d)] = remainder.coefficient(d);
        EXPECT_EQ(rs.encode(data, n).value(), expected);
    }
}

TEST(QrBlocks, ShortBlocksComeFirstAndInterleaveColumnByColumn) {
    // 5-Q: 134 codewords, 62 data, 4 blocks: 2 of 15 + 18 and 2 of 16 + 18.
    struct Sizes {
        int data, ec;
    } expected[] = {{15, 18}, {15, 18}, {16, 18}, {16, 18}};
    for (int i = 0; i < 4; ++i) {
        auto s = SymbolEncoder::blockSizes(134, 62, 4, i);
        ASSERT_TRUE(s.ok());
        EXPECT_EQ(s.value().first, expected[i].data);
        EXPECT_EQ(s.value().second, expected[i].ec);
    }
    auto bad = SymbolEncoder::blockSizes(134, 62, 4, 4);
    ASSERT_FALSE(bad.ok());
    EXPECT_EQ(
        reportUtf8(bad.error()),
        "异常来源：[编码类]\r\n方法名称：根据块ID取数据字节数和容错字节数()\r\n异常信息：无效值");

    // Data bytes 0..61: blocks hold 0-14, 15-29, 30-45, 46-61.
    BitVector bits;
    for (int i = 0; i < 62; ++i) bits.appendBits(static_cast<uint32_t>(i), 8);
    auto stream = SymbolEncoder::interleaveWithEcBytes(bits, 134, 62, 4);
    ASSERT_TRUE(stream.ok());
    const std::vector<uint8_t> out = bytesOf(stream.value());
    ASSERT_EQ(out.size(), 134u);
    const std::vector<uint8_t> head = {0, 15, 30, 46, 1, 16, 31, 47};
    EXPECT_EQ(std::vector<uint8_t>(out.begin(), out.begin() + 8), head);
    // Column 14 of every block, then column 15, which only the long blocks have.
    EXPECT_EQ(out[56], 14);
    EXPECT_EQ(out[57], 29);
    EXPECT_EQ(out[58], 44);
    EXPECT_EQ(out[59], 60);
    EXPECT_EQ(out[60], 45);
    EXPECT_EQ(out[61], 61);
    // Error correction follows, first codeword of each block in block order.
    auto rs = RsEncoder::create(GF256::qrField()).value();
    std::vector<uint8_t> block0(15), block3(16);
    for (int i = 0; i < 15; ++i) block0[static_cast<size_t>(i)] = static_cast<uint8_t>(i);
    for (int i = 0; i < 16; ++i) block3[static_cast<size_t>(i)] = static_cast<uint8_t>(46 + i);
    EXPECT_EQ(out[62], rs.encode(block0, 18).value()[0]);
    EXPECT_EQ(out[65], rs.encode(block3, 18).value()[0]);
    EXPECT_EQ(out[133], rs.encode(block3, 18).value()[17]);
}

TEST(QrMaskPenalty, Rule4AtTheBoundaries) {
    struct Case {
        long long dark, all;
        int points;
    } cases[] = {
        {570, 1000, 10},  // 57 %: 7 -> 1 -> 10
        {449, 1000, 10},  // 44.9 %: -5.1 truncates to -5 -> 10
        {455, 1000, 0},   // 45.5 %: -4.5 truncates to -4 -> 0
        {500, 1000, 0},  {550, 1000, 10}, {549, 1000, 0}, {1000, 1000, 100}, {0, 1000, 100},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.dark) + "/" + std::to_string(c.all));
        EXPECT_EQ(MaskScorer::rule4(c.dark, c.all), c.points);
        // The same through a grid of that many dark cells.
        ModuleMatrix m(40, static_cast<int>(c.all / 40));
        for (long long i = 0; i < c.dark; ++i) m.cells()[static_cast<size_t>(i)] = 1;
        EXPECT_EQ(MaskScorer::rule4(m), c.points);
    }
}

ModuleMatrix gridFromText(const std::vector<std::string>& rows) {
    std::vector<std::vector<int8_t>> cells;
    for (const auto& r : rows) {
        cells.emplace_back();
        for (char c : r) cells.back().push_back(c == '#' ? 1 : 0);
    }
    return ModuleMatrix::fromRows(cells).value();
}

TEST(QrMaskPenalty, Rules1To3OnSmallGrids) {
    struct Case {
        const char* name;
        std::vector<std::string> rows;
        int rule1, rule2, rule3;
    } cases[] = {
        // A row of 7 dark: 3 + 2 in the row; the 7 columns are 1 long.
        {"run of seven", {"#######"}, 5, 0, 0},
        {"runs of four score nothing", {"####....####"}, 0, 0, 0},
        // Two rows of 6 dark: rows 4 + 4; five 2x2 squares.
        {"two dark rows", {"######", "######"}, 8, 15, 0},
        // Finder-like pattern with four light cells after it, inside the row.
        {"pattern then light", {"#.###.#...."}, 0, 0, 40},
        {"light then pattern", {"....#.###.#"}, 0, 0, 40},
        // Light on both sides: one starting place, counted once.
        {"light on both sides", {"....#.###.#...."}, 0, 0, 40},
        // Only three light cells after and none before: nothing.
        {"too little light", {"#.###.#..."}, 0, 0, 0},
        // Cells outside the grid do not count as light.
        {"pattern at the edge", {"#.###.#"}, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ModuleMatrix m = gridFromText(c.rows);
        EXPECT_EQ(MaskScorer::rule1(m), c.rule1);
        EXPECT_EQ(MaskScorer::rule2(m), c.rule2);
        EXPECT_EQ(MaskScorer::rule3(m), c.rule3);
    }
    // Light runs count as well: ".......": 5 in the row.
    EXPECT_EQ(MaskScorer::rule1(gridFromText({"......."})), 5);
    // Columns: a column of 5 dark scores 3.
    EXPECT_EQ(MaskScorer::rule1(gridFromText({"#", "#", "#", "#", "#"})), 3);
    // Rule 3 in a column.
    EXPECT_EQ(
        MaskScorer::rule3(gridFromText({"#", ".", "#", "#", "#", ".", "#", ".", ".", ".", "."})),
        40);
}

TEST(QrMaskPenalty, BitParallelTotalMatchesCellByCellRules) {
    std::mt19937 random(11);
    struct Size {
        int width, height;
    } sizes[] = {{1, 1},   {1, 11},    {11, 1},    {21, 21}, {63, 64},   {64, 65},
                 {65, 20}, {127, 129}, {177, 177}, {200, 3}, {256, 256}, {257, 2}};
    for (const Size& size : sizes) {
        for (int fill : {10, 50, 90}) {  // percent dark
            SCOPED_TRACE(std::to_string(size.width) + "x" + std::to_string(size.height) + " " +
                         std::to_string(fill) + "%");
            ModuleMatrix m(size.width, size.height);
            for (auto& c : m.cells())
                c = static_cast<int8_t>(static_cast<int>(random() % 100) < fill);
            // Plant finder-like patterns so rule 3 has something to find.
            if (size.width >= 15)
                for (int y = 0; y < size.height; y += 3) {
                    const char* p = "....#.###.#....";
                    for (int x = 0; x < 15; ++x) m.set(size.width - 15 + x, y, p[x] == '#');
                }
            const int expected = MaskScorer::rule1(m) + MaskScorer::rule2(m) +
                                 MaskScorer::rule3(m) + MaskScorer::rule4(m);
            EXPECT_EQ(MaskScorer::referenceTotal(m), expected);
            EXPECT_EQ(MaskScorer::total(m), expected);
        }
    }
}

// Penalty of every mask by building each grid from scratch.
std::array<int, 8> fullBuildPenalties(const BitVector& stream, EcLevel level, int version,
                                      std::array<ModuleMatrix, 8>& grids) {
    std::array<int, 8> penalties{};
    for (int mask = 0; mask < 8; ++mask) {
        EXPECT_TRUE(MatrixBuilder::buildMatrix(stream, level, version, mask, grids[mask]).ok());
        penalties[static_cast<size_t>(mask)] = MaskScorer::referenceTotal(grids[mask]);
    }
    return penalties;
}

BitVector finalStream(const std::string& text, EcLevel level, int& version) {
    BitVector data;
    SymbolEncoder::append8BitBytes(text, data);
    const VersionInfo& v = *SymbolEncoder::chooseVersion(data.sizeInBytes(), level).value();
    version = v.number;
    BitVector bits;
    SymbolEncoder::appendModeInfo(Mode::byte, bits);
    EXPECT_TRUE(SymbolEncoder::appendLengthInfo(text.size(), v.number, Mode::byte, bits).ok());
    bits.appendVector(data);
    const EcBlocks& b = v.blocks(level);
    EXPECT_TRUE(SymbolEncoder::terminateBits(b.dataCodewords(), bits).ok());
    return SymbolEncoder::interleaveWithEcBytes(bits, v.totalCodewords, b.dataCodewords(),
                                                b.blockCount())
        .value();
}

TEST(QrMaskChoice, LowestPenaltyWinsAndATieGoesToTheLowerMask) {
    // Small symbols tie now and then; run enough texts to meet ties, and check every choice
    // against grids built from scratch under each mask.
    int ties = 0;
    for (int i = 0; i < 400 && ties < 3; ++i) {
        const std::string text = "t" + std::to_string(i * 7919 % 100003);
        const EcLevel level = static_cast<EcLevel>(i % 4);
        int version = 0;
        const BitVector stream = finalStream(text, level, version);
        std::array<ModuleMatrix, 8> grids;
        const std::array<int, 8> penalties = fullBuildPenalties(stream, level, version, grids);
        const int lowest = *std::min_element(penalties.begin(), penalties.end());
        const int firstLowest = static_cast<int>(
            std::find(penalties.begin(), penalties.end(), lowest) - penalties.begin());
        if (std::count(penalties.begin(), penalties.end(), lowest) > 1) ++ties;

        ModuleMatrix chosenGrid;
        auto chosen = SymbolEncoder::chooseMaskPattern(stream, level, version, chosenGrid);
        ASSERT_TRUE(chosen.ok());
        SCOPED_TRACE(text);
        EXPECT_EQ(chosen.value(), firstLowest);
        EXPECT_EQ(chosenGrid, grids[static_cast<size_t>(firstLowest)]);
    }
    EXPECT_GE(ties, 1) << "no tie met; widen the search";
}

TEST(QrFunctionPatterns, FormatBitsOfKnownLevelsAndMasks) {
    struct Case {
        EcLevel level;
        int mask;
        uint32_t bits;
    } cases[] = {{EcLevel::M, 0, 0x5412}, {EcLevel::M, 7, 0x4AA0}, {EcLevel::L, 0, 0x77C4},
                 {EcLevel::L, 5, 0x6318}, {EcLevel::H, 0, 0x1689}, {EcLevel::H, 7, 0x083B},
                 {EcLevel::Q, 0, 0x355F}, {EcLevel::Q, 6, 0x2EDA}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(1, levelLetter(c.level)) + std::to_string(c.mask));
        auto bits = MatrixBuilder::formatInfoBits(c.level, c.mask);
        ASSERT_TRUE(bits.ok());
        ASSERT_EQ(bits.value().size(), 15u);
        uint32_t value = 0;
        for (size_t i = 0; i < 15; ++i)
            value = value << 1 | static_cast<uint32_t>(bits.value().bitUnchecked(i));
        EXPECT_EQ(value, c.bits);
    }
    auto bad = MatrixBuilder::formatInfoBits(EcLevel::L, 8);
    ASSERT_FALSE(bad.ok());
    EXPECT_EQ(reportUtf8(bad.error()),
              "异常来源：[矩阵应用类]\r\n方法名称：标记类型信息位()\r\n异常信息：掩图无效");
}

TEST(QrFunctionPatterns, VersionInformationFromVersion7On) {
    struct Case {
        int version;
        uint32_t bits;  // 0 = none
    } cases[] = {{6, 0}, {7, 0x07C94}, {8, 0x085BC}, {21, 0x15683}, {40, 0x28C69}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.version);
        const int n = 17 + 4 * c.version;
        ModuleMatrix m(n, n);
        m.clear(-1);
        ASSERT_TRUE(MatrixBuilder::embedBasicPatterns(c.version, m).ok());
        ASSERT_TRUE(MatrixBuilder::embedVersionInfo(c.version, m).ok());
        // Bit k (from the least significant) sits at (k / 3, n - 11 + k % 3) and mirrored.
        for (int k = 0; k < 18; ++k) {
            const int a = k / 3, b = n - 11 + k % 3;
            if (c.bits == 0) {
                EXPECT_EQ(m.get(a, b), -1) << "version area set on version " << c.version;
                EXPECT_EQ(m.get(b, a), -1);
            } else {
                const int8_t bit = static_cast<int8_t>((c.bits >> k) & 1);
                EXPECT_EQ(m.get(a, b), bit) << k;
                EXPECT_EQ(m.get(b, a), bit) << k;
            }
        }
    }
}

TEST(QrFunctionPatterns, FindersTimingAlignmentAndDarkModule) {
    auto symbol = encodeSymbol("HELLO WORLD 2026", EcLevel::Q);  // version 2: one alignment
    ASSERT_TRUE(symbol.ok());
    const QrSymbol& s = symbol.value();
    ASSERT_EQ(s.version(), 2);
    const int n = s.matrixWidth();
    // Finder corners: dark ring, light ring, dark 3x3 centre, light separator.
    for (auto [x0, y0] : {std::pair{0, 0}, std::pair{n - 7, 0}, std::pair{0, n - 7}}) {
        for (int y = 0; y < 7; ++y)
            for (int x = 0; x < 7; ++x) {
                const bool ring = x == 0 || y == 0 || x == 6 || y == 6;
                const bool centre = x >= 2 && x <= 4 && y >= 2 && y <= 4;
                EXPECT_EQ(s.isDark(x0 + x, y0 + y), ring || centre) << x0 << "," << y0;
            }
    }
    for (int i = 0; i < 8; ++i) {
        EXPECT_FALSE(s.isDark(i, 7));
        EXPECT_FALSE(s.isDark(7, i));
        EXPECT_FALSE(s.isDark(n - 1 - i, 7));
        EXPECT_FALSE(s.isDark(i, n - 8));
    }
    for (int i = 8; i < n - 8; ++i) {
        EXPECT_EQ(s.isDark(i, 6), i % 2 == 0);
        EXPECT_EQ(s.isDark(6, i), i % 2 == 0);
    }
    EXPECT_TRUE(s.isDark(8, n - 8));
    // Alignment pattern centred on (18, 18).
    for (int y = -2; y <= 2; ++y)
        for (int x = -2; x <= 2; ++x)
            EXPECT_EQ(s.isDark(18 + x, 18 + y), std::max(std::abs(x), std::abs(y)) != 1);
}

TEST(QrTables, VersionsAddUpAndAreLookedUpInRange) {
    for (int v = 1; v <= 40; ++v) {
        SCOPED_TRACE(v);
        const VersionInfo& info = *versionByNumber(v).value();
        EXPECT_EQ(info.dimension(), 17 + 4 * v);
        for (int l = 0; l < 4; ++l)
            EXPECT_EQ(info.levels[static_cast<size_t>(l)].dataCodewords(),
                      kDataCodewords[v - 1][l]);
        // Codewords = data modules / 8: the symbol minus every function module.
        const int align = info.alignmentCount();
        const int alignPatterns = align == 0 ? 0 : align * align - 3;
        const int alignOnTiming = align == 0 ? 0 : 2 * (align - 2);
        const int n = info.dimension();
        const int functionModules = 3 * 64 + 2 * 15 + 1 + 2 * (n - 16) + 25 * alignPatterns -
                                    5 * alignOnTiming + (v >= 7 ? 36 : 0);
        EXPECT_EQ(info.totalCodewords, (n * n - functionModules) / 8);
    }
    for (int bad : {0, 41, -1}) {
        auto r = versionByNumber(bad);
        ASSERT_FALSE(r.ok());
        EXPECT_EQ(reportUtf8(r.error()),
                  "异常来源：[二维码类]\r\n方法名称：取版本_通过版本号()\r\n异常信息："
                  "版本号不在0到40之间。当前版本号：" +
                      std::to_string(bad));
    }
}

// Rows of the error table that the component operations can be driven into.
TEST(QrErrors, ComponentChecksReportSourceOperationAndMessage) {
    const GF256& qrField = GF256::qrField();
    static const GF256 otherField(0x12D);
    struct Case {
        const char* name;
        std::function<std::optional<QrError>()> run;
        const char* source;
        const char* operation;
        const char* message;
    };
    auto errorOf = [](const auto& result) -> std::optional<QrError> {
        if (result.ok()) return std::nullopt;
        return result.error();
    };
    const Case cases[] = {
        {"append 2",
         [&] {
             BitVector b;
             return errorOf(b.appendBit(2));
         },
         "位向量类", "追加位", "位数据只能是0或1"},
        {"append -1 to the extended form",
         [&] {
             XorBitVector b;
             return errorOf(b.appendBit(-1));
         },
         "位向量子类", "追加位", "位数据只能是0或1"},
        {"read past the end",
         [&] {
             BitVector b;
             b.appendBits(5, 3);
             return errorOf(b.bit(3));
         },
         "位向量类", "取位值", "索引超限"},
        {"read past the end, extended",
         [&] {
             XorBitVector b;
             return errorOf(b.bit(0));
         },
         "位向量子类", "取位值", "索引超限"},
        {"xor of different lengths",
         [&] {
             XorBitVector a;
             a.appendBits(1, 4);
             BitVector b;
             b.appendBits(1, 5);
             return errorOf(a.xorWith(b));
         },
         "位向量子类", "异或", "两个位向量长度不同，不能做异或运算。"},
        {"ragged rows",
         [&] {
             return errorOf(ModuleMatrix::fromRows({{1, 0}, {1}}));
         },
         "字节矩阵类", "置字节矩阵", "不是矩阵"},
        {"no rows", [&] { return errorOf(ModuleMatrix::fromRows({})); }, "字节矩阵类", "置字节矩阵",
         "不是矩阵"},
        {"mask 8", [&] { return errorOf(MaskScorer::dataMaskBit(8, 0, 0)); }, "掩码辅助类",
         "取数据掩码位", "掩图无效。"},
        {"mask -1", [&] { return errorOf(MaskScorer::dataMaskBit(-1, 0, 0)); }, "掩码辅助类",
         "取数据掩码位", "掩图无效。"},
        {"other field", [&] { return errorOf(RsEncoder::create(otherField)); }, "RS编码器类",
         "RS编码器", "GF标识不相同"},
        {"no error correction",
         [&] {
             std::vector<uint8_t> d{1, 2};
             return errorOf(RsEncoder::create(qrField).value().encode(d, 0));
         },
         "RS编码器类", "编码", "没有容错字节"},
        {"no data", [&] { return errorOf(RsEncoder::create(qrField).value().encode({}, 10)); },
         "RS编码器类", "编码", "未提供数据字节"},
        {"monomial of degree -1", [&] { return errorOf(GfPoly::monomial(qrField, -1, 1)); }, "GFP",
         "构造单项式", "度小于0"},
        {"times x^-1",
         [&] {
             return errorOf(GfPoly(qrField, {1, 2}).multiplyByMonomial(-1, 1));
         },
         "GFP", "叠加单项式", "维度小于0"},
        {"add across fields",
         [&] { return errorOf(GfPoly(qrField, {1}).addOrSubtract(GfPoly(otherField, {1}))); },
         "GFP", "加或减", "GF256信息不相同"},
        {"divide across fields",
         [&] {
             return errorOf(GfPoly(qrField, {1, 1}).divide(GfPoly(otherField, {1})));
         },
         "GFP", "分离", "GF256不同"},
        {"divide by zero",
         [&] {
             return errorOf(GfPoly(qrField, {1, 1}).divide(GfPoly(qrField, {0})));
         },
         "GFP", "分离", "除数为0"},
        {"alphanumeric encoding of a small letter",
         [&] {
             BitVector b;
             return errorOf(SymbolEncoder::appendAlphanumericBytes("Ab", b));
         },
         "编码类", "追加字母数字字节", "无效值"},
        {"count beyond 8 bits",
         [&] {
             BitVector b;
             return errorOf(SymbolEncoder::appendLengthInfo(256, 9, Mode::byte, b));
         },
         "编码类", "追加长度信息", "要添加信息过多"},
        {"count beyond 9 bits",
         [&] {
             BitVector b;
             return errorOf(SymbolEncoder::appendLengthInfo(512, 1, Mode::alphanumeric, b));
         },
         "编码类", "追加长度信息", "要添加信息过多"},
        {"stream not of the data size",
         [&] {
             BitVector b;
             b.appendBits(0, 16);
             return errorOf(SymbolEncoder::interleaveWithEcBytes(b, 26, 16, 1));
         },
         "编码类", "交错容错字节", "位数和数据字节数不匹配"},
        {"more bits than the grid holds",
         [&] {
             BitVector b;
             b.appendBits(0, 30);
             for (int i = 0; i < 30; ++i) b.appendBits(0, 8);
             ModuleMatrix m;
             return errorOf(MatrixBuilder::buildMatrix(b, EcLevel::L, 1, 0, m));
         },
         "矩阵应用类", "插入数据信息位", "数据位未被全部填充，n：208；位向量大小：270"},
        {"finder on a set cell",
         [&] {
             ModuleMatrix m(21, 21);
             m.clear(-1);
             (void)MatrixBuilder::embedBasicPatterns(1, m);
             return errorOf(MatrixBuilder::embedBasicPatterns(1, m));
         },
         "矩阵应用类", "插入位置探测图",
         "方位检测标识异常，当前位置有空值。当前行索引：1；列索引：1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::optional<QrError> e = c.run();
        ASSERT_TRUE(e.has_value());
        EXPECT_EQ(*e, (QrError{gbk(c.source), gbk(c.operation), gbk(c.message)}));
    }
    // The counts that do fit their fields are accepted.
    BitVector b;
    EXPECT_TRUE(SymbolEncoder::appendLengthInfo(255, 9, Mode::byte, b).ok());
    EXPECT_TRUE(SymbolEncoder::appendLengthInfo(65535, 10, Mode::byte, b).ok());
}

TEST(QrErrors, ReportLayout) {
    const QrError e{gbk("编码类"), gbk("结束数据位"), gbk("数据无法填充")};
    EXPECT_EQ(e.report(),
              gbk("异常来源：[编码类]\r\n方法名称：结束数据位()\r\n异常信息：数据无法填充"));
    EXPECT_EQ(errorTitle(), gbk("程序运行异常提示"));
}

TEST(QrConcurrency, ParallelEncodingsGiveTheSameSymbols) {
    const std::vector<std::string> texts = {"2$$192.168.1.5:115$$10.0.0.8:115",
                                            gbk("中文二维码 test"), std::string(300, '7'),
                                            std::string(1200, 'x'), "HELLO WORLD"};
    std::vector<ModuleMatrix> reference;
    for (const auto& t : texts) reference.push_back(encodeSymbol(t, EcLevel::M).value().modules());

    std::vector<std::thread> threads;
    std::array<int, 4> mismatches{};
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&, t] {
            for (int round = 0; round < 10; ++round)
                for (size_t i = 0; i < texts.size(); ++i) {
                    auto s = encodeSymbol(texts[(i + static_cast<size_t>(t)) % texts.size()],
                                          EcLevel::M);
                    if (!s.ok() || s.value().modules() !=
                                       reference[(i + static_cast<size_t>(t)) % texts.size()])
                        ++mismatches[static_cast<size_t>(t)];
                }
        });
    }
    for (auto& th : threads) th.join();
    EXPECT_EQ(mismatches, (std::array<int, 4>{}));
}

}  // namespace
}  // namespace korvel::qr
