#include "qr/MatrixBuilder.h"

#include <array>
#include <cassert>
#include <string>

#include "qr/MaskScorer.h"

namespace korvel::qr {
namespace {

constexpr const char* kSource = "矩阵应用类";
constexpr uint32_t kFormatPoly = 0x537;    // BCH(15,5) generator
constexpr uint32_t kFormatMask = 0x5412;   // keeps the format bits from being all zero
constexpr uint32_t kVersionPoly = 0x1F25;  // BCH(18,6) generator

// clang-format off
const ModuleMatrix& finderTemplate() {
    static const ModuleMatrix m = ModuleMatrix::fromRows({
        {1, 1, 1, 1, 1, 1, 1},
        {1, 0, 0, 0, 0, 0, 1},
        {1, 0, 1, 1, 1, 0, 1},
        {1, 0, 1, 1, 1, 0, 1},
        {1, 0, 1, 1, 1, 0, 1},
        {1, 0, 0, 0, 0, 0, 1},
        {1, 1, 1, 1, 1, 1, 1},
    }).value();
    return m;
}

const ModuleMatrix& alignmentTemplate() {
    static const ModuleMatrix m = ModuleMatrix::fromRows({
        {1, 1, 1, 1, 1},
        {1, 0, 0, 0, 1},
        {1, 0, 1, 0, 1},
        {1, 0, 0, 0, 1},
        {1, 1, 1, 1, 1},
    }).value();
    return m;
}

constexpr std::array<int8_t, 8> kHorizontalSeparator{0, 0, 0, 0, 0, 0, 0, 0};
constexpr std::array<int8_t, 7> kVerticalSeparator{0, 0, 0, 0, 0, 0, 0};
// clang-format on

// Where format bit i (0 = least significant) goes in the copy around the top-left finder.
constexpr std::array<std::array<int, 2>, 15> kFormatCoordinates{{
    {8, 0},
    {8, 1},
    {8, 2},
    {8, 3},
    {8, 4},
    {8, 5},
    {8, 7},
    {8, 8},
    {7, 8},
    {5, 8},
    {4, 8},
    {3, 8},
    {2, 8},
    {1, 8},
    {0, 8},
}};

bool isEmpty(int8_t v) { return v == -1; }
bool isValidValue(int8_t v) { return v == -1 || v == 0 || v == 1; }

int findMsbSet(uint32_t value) {
    int n = 0;
    while (value != 0) {
        value >>= 1;
        ++n;
    }
    return n;
}

}  // namespace

QrStatus MatrixBuilder::buildMatrix(const BitVector& codewords, EcLevel level, int version,
                                    int mask, ModuleMatrix& matrix) {
    const int dimension = 17 + 4 * version;
    if (matrix.width() != dimension || matrix.height() != dimension)
        matrix = ModuleMatrix(dimension, dimension);
    matrix.clear(-1);
    KORVEL_QR_CHECK(embedBasicPatterns(version, matrix));
    KORVEL_QR_CHECK(embedFormatInfo(level, mask, matrix));
    KORVEL_QR_CHECK(embedVersionInfo(version, matrix));
    return embedDataBits(codewords, mask, matrix);
}

QrStatus MatrixBuilder::embedBasicPatterns(int version, ModuleMatrix& matrix) {
    KORVEL_QR_CHECK(embedFinderPatternsAndSeparators(matrix));
    KORVEL_QR_CHECK(embedDarkModule(matrix));
    KORVEL_QR_CHECK(embedAlignmentPatterns(version, matrix));
    return embedTimingPatterns(matrix);
}

// Finders at the top-left, top-right and bottom-left corners, each with its light border.
QrStatus MatrixBuilder::embedFinderPatternsAndSeparators(ModuleMatrix& matrix) {
    const int finder = finderTemplate().width();  // 7
    const int n = matrix.width();
    KORVEL_QR_CHECK(embedFinderPattern(0, 0, matrix));
    KORVEL_QR_CHECK(embedFinderPattern(n - finder, 0, matrix));
    KORVEL_QR_CHECK(embedFinderPattern(0, n - finder, matrix));

    const int hWidth = static_cast<int>(kHorizontalSeparator.size());  // 8
    KORVEL_QR_CHECK(embedHorizontalSeparator(0, hWidth - 1, matrix));
    KORVEL_QR_CHECK(embedHorizontalSeparator(n - hWidth, hWidth - 1, matrix));
    KORVEL_QR_CHECK(embedHorizontalSeparator(0, n - hWidth, matrix));

    const int vHeight = static_cast<int>(kVerticalSeparator.size());  // 7
    KORVEL_QR_CHECK(embedVerticalSeparator(vHeight, 0, matrix));
    KORVEL_QR_CHECK(embedVerticalSeparator(n - vHeight - 1, 0, matrix));
    return embedVerticalSeparator(vHeight, n - vHeight, matrix);
}

// 0 <= xStart, yStart <= dimension - 7
QrStatus MatrixBuilder::embedFinderPattern(int xStart, int yStart, ModuleMatrix& matrix) {
    const ModuleMatrix& t = finderTemplate();
    if (t.width() != 7 || t.height() != 7)
        return makeError(kSource, "插入位置探测图", "方位检测标识异常，不是7*7矩阵。");
    for (int y = 0; y < 7; ++y) {
        for (int x = 0; x < 7; ++x) {
            if (!isEmpty(matrix.get(xStart + x, yStart + y)))
                return makeError(kSource, "插入位置探测图",
                                 "方位检测标识异常，当前位置有空值。当前行索引：" +
                                     std::to_string(x + 1) + "；列索引：" + std::to_string(y + 1));
            matrix.set(xStart + x, yStart + y, t.get(x, y));
        }
    }
    return qrOk();
}

// 8 cells from (xStart, yStart) to the right.
QrStatus MatrixBuilder::embedHorizontalSeparator(int xStart, int yStart, ModuleMatrix& matrix) {
    if (kHorizontalSeparator.size() != 8)
        return makeError(kSource, "插入水平分割图", "无效的水平分割图");
    for (int i = 0; i < 8; ++i) {
        const int x = xStart + i;
        if (!isEmpty(matrix.get(x, yStart)))
            return makeError(kSource, "插入水平分割图",
                             "矩阵当前操作位数据不为空。i：" + std::to_string(i) + "；x：" +
                                 std::to_string(x) + "；y：" + std::to_string(yStart));
        matrix.set(x, yStart, kHorizontalSeparator[static_cast<size_t>(i)]);
    }
    return qrOk();
}

// 7 cells from (xStart, yStart) downwards.
QrStatus MatrixBuilder::embedVerticalSeparator(int xStart, int yStart, ModuleMatrix& matrix) {
    if (kVerticalSeparator.size() != 7)
        return makeError(kSource, "插入垂直分割图", "无效的垂直分割图");
    for (int i = 0; i < 7; ++i) {
        const int y = yStart + i;
        if (!isEmpty(matrix.get(xStart, y)))
            return makeError(kSource, "插入垂直分割图",
                             "矩阵当前操作位数据不为空。i：" + std::to_string(i) + "；x：" +
                                 std::to_string(xStart) + "；y：" + std::to_string(y));
        matrix.set(xStart, y, kVerticalSeparator[static_cast<size_t>(i)]);
    }
    return qrOk();
}

// The one dark module beside the bottom-left finder: (8, dimension - 8).
QrStatus MatrixBuilder::embedDarkModule(ModuleMatrix& matrix) {
    const int y = matrix.height() - 8;
    if (matrix.get(8, y) == 0) return makeError(kSource, "左下角插入黑点", "空值");
    matrix.set(8, y, 1);
    return qrOk();
}

// Versions >= 2: a pattern centred on every pair of centre coordinates not already taken
// by a finder.
QrStatus MatrixBuilder::embedAlignmentPatterns(int version, ModuleMatrix& matrix) {
    if (version < 2) return qrOk();
    auto info = versionByNumber(version);
    if (!info) return info.error();
    const VersionInfo& v = *info.value();
    const int count = v.alignmentCount();
    for (int i = 0; i < count; ++i) {
        for (int j = 0; j < count; ++j) {
            const int y = v.alignment[static_cast<size_t>(i)];
            const int x = v.alignment[static_cast<size_t>(j)];
            if (!isEmpty(matrix.get(x, y))) continue;
            KORVEL_QR_CHECK(embedAlignmentPattern(x - 2, y - 2, matrix));
        }
    }
    return qrOk();
}

// 5 x 5 cells from (xStart, yStart).
QrStatus MatrixBuilder::embedAlignmentPattern(int xStart, int yStart, ModuleMatrix& matrix) {
    const ModuleMatrix& t = alignmentTemplate();
    if (t.width() != 5 || t.height() != 5)
        return makeError(kSource, "插入方位调整标识", "定位探测图矩阵维度不正确");
    for (int y = 0; y < 5; ++y) {
        for (int x = 0; x < 5; ++x) {
            if (!isEmpty(matrix.get(xStart + x, yStart + y)))
                return makeError(kSource, "插入方位调整标识", "值为空");
            matrix.set(xStart + x, yStart + y, t.get(x, y));
        }
    }
    return qrOk();
}

// Row 6 and column 6 from 8 to dimension - 9, alternating dark and light from dark; cells
// already set by alignment patterns keep their (matching) value.
QrStatus MatrixBuilder::embedTimingPatterns(ModuleMatrix& matrix) {
    for (int i = 8; i < matrix.width() - 8; ++i) {
        const int8_t bit = static_cast<int8_t>((i + 1) % 2);
        if (!isValidValue(matrix.get(i, 6))) return makeError(kSource, "插入定位基线", "无效值");
        if (isEmpty(matrix.get(i, 6))) matrix.set(i, 6, bit);
        if (!isValidValue(matrix.get(6, i))) return makeError(kSource, "插入定位基线", "无效值");
        if (isEmpty(matrix.get(6, i))) matrix.set(6, i, bit);
    }
    return qrOk();
}

uint32_t MatrixBuilder::bchCode(uint32_t value, uint32_t poly) {
    assert(poly != 0);
    const int polyMsb = findMsbSet(poly);
    value <<= polyMsb - 1;
    while (findMsbSet(value) >= polyMsb) value ^= poly << (findMsbSet(value) - polyMsb);
    return value;
}

QrResult<XorBitVector> MatrixBuilder::formatInfoBits(EcLevel level, int mask) {
    if (mask < 0 || mask > 7) return makeError(kSource, "标记类型信息位", "掩图无效");
    const uint32_t data = static_cast<uint32_t>(levelFormatBits(level) << 3 | mask);  // 5 bits
    XorBitVector bits;
    bits.appendBits(data, 5);
    bits.appendBits(bchCode(data, kFormatPoly), 10);
    BitVector maskBits;
    maskBits.appendBits(kFormatMask, 15);
    KORVEL_QR_CHECK(bits.xorWith(maskBits));
    return bits;
}

// Two copies of the 15 format bits: around the top-left finder, and split between the
// top-right and bottom-left finders.
QrStatus MatrixBuilder::embedFormatInfo(EcLevel level, int mask, ModuleMatrix& matrix) {
    auto formatBits = formatInfoBits(level, mask);
    if (!formatBits) return formatBits.error();
    const XorBitVector& bits = formatBits.value();
    if (bits.size() != 15) return makeError(kSource, "标记类型信息位", "位向量长度不对。");
    const int n = matrix.width();
    for (int i = 0; i < 15; ++i) {
        // Bits are stored most significant first; bit i counts from the least significant.
        const int8_t bit = static_cast<int8_t>(bits.bitUnchecked(static_cast<size_t>(14 - i)));
        matrix.set(kFormatCoordinates[static_cast<size_t>(i)][0],
                   kFormatCoordinates[static_cast<size_t>(i)][1], bit);
        if (i < 8) {
            matrix.set(n - i - 1, 8, bit);
        } else {
            matrix.set(8, n - 7 + (i - 8), bit);
        }
    }
    return qrOk();
}

BitVector MatrixBuilder::versionInfoBits(int version) {
    assert(version >= 7 && version <= 40);
    BitVector bits;
    bits.appendBits(static_cast<uint32_t>(version), 6);
    bits.appendBits(bchCode(static_cast<uint32_t>(version), kVersionPoly), 12);
    return bits;
}

// Versions >= 7: the 18 version bits in the 6 x 3 areas above the bottom-left finder and
// left of the top-right finder.
QrStatus MatrixBuilder::embedVersionInfo(int version, ModuleMatrix& matrix) {
    if (version < 7) return qrOk();
    const BitVector bits = versionInfoBits(version);
    if (bits.size() != 18) return makeError(kSource, "标记版本信息位", "版本信息不为18位");
    const int n = matrix.width();
    int bitIndex = 17;  // from the least significant bit
    for (int i = 0; i < 6; ++i) {
        for (int j = 0; j < 3; ++j) {
            const int8_t bit =
                static_cast<int8_t>(bits.bitUnchecked(static_cast<size_t>(bitIndex)));
            --bitIndex;
            matrix.set(i, n - 11 + j, bit);  // bottom left
            matrix.set(n - 11 + j, i, bit);  // top right
        }
    }
    return qrOk();
}

// Two-column zig-zag from the bottom-right corner, up and down in turn, skipping column 6
// and every cell already set. Cells after the last bit get 0; mask -1 = no mask.
QrStatus MatrixBuilder::embedDataBits(const BitVector& codewords, int mask, ModuleMatrix& matrix) {
    assert(mask >= -1 && mask <= 7);
    const int n = matrix.width();
    const size_t total = codewords.size();
    size_t bitIndex = 0;
    int direction = -1;
    int x = n - 1;
    int y = n - 1;
    while (x > 0) {
        if (x == 6) x -= 1;  // the vertical timing pattern
        while (y >= 0 && y < n) {
            for (int i = 0; i < 2; ++i) {
                const int xx = x - i;
                if (!isEmpty(matrix.get(xx, y))) continue;
                int bit = 0;
                if (bitIndex < total) bit = codewords.bitUnchecked(bitIndex++);
                if (mask != -1 && MaskScorer::maskCondition(mask, xx, y)) bit ^= 1;
                matrix.set(xx, y, static_cast<int8_t>(bit));
            }
            y += direction;
        }
        direction = -direction;
        y += direction;
        x -= 2;
    }
    if (bitIndex != total)
        return makeError(kSource, "插入数据信息位",
                         "数据位未被全部填充，n：" + std::to_string(bitIndex) + "；位向量大小：" +
                             std::to_string(total));
    return qrOk();
}

namespace {
template <int Mask>
void applyMaskTo(std::vector<int8_t>& cells, const std::vector<uint8_t>& isData, int n) {
    size_t i = 0;
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x, ++i)
            if (isData[i] && MaskScorer::maskCondition(Mask, x, y)) cells[i] ^= 1;
}
}  // namespace

void MatrixBuilder::applyMask(int mask, const std::vector<uint8_t>& isData, ModuleMatrix& matrix) {
    assert(mask >= 0 && mask <= 7);
    assert(matrix.width() == matrix.height());
    assert(isData.size() == matrix.cells().size());
    std::vector<int8_t>& cells = matrix.cells();
    const int n = matrix.width();
    switch (mask) {
        case 0:
            applyMaskTo<0>(cells, isData, n);
            break;
        case 1:
            applyMaskTo<1>(cells, isData, n);
            break;
        case 2:
            applyMaskTo<2>(cells, isData, n);
            break;
        case 3:
            applyMaskTo<3>(cells, isData, n);
            break;
        case 4:
            applyMaskTo<4>(cells, isData, n);
            break;
        case 5:
            applyMaskTo<5>(cells, isData, n);
            break;
        case 6:
            applyMaskTo<6>(cells, isData, n);
            break;
        default:
            applyMaskTo<7>(cells, isData, n);
            break;
    }
}

}  // namespace korvel::qr
