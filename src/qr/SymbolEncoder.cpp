#include "qr/SymbolEncoder.h"

#include <algorithm>
#include <cassert>
#include <climits>
#include <span>
#include <string>

#include "qr/MaskScorer.h"
#include "qr/MatrixBuilder.h"
#include "qr/RsEncoder.h"
#include "text/Gbk.h"

namespace korvel::qr {
namespace {
constexpr const char* kSource = "编码类";

bool isDigit(unsigned char c) { return c >= '0' && c <= '9'; }
}  // namespace

Mode SymbolEncoder::chooseMode(std::string_view text) {
    bool hasNumeric = false;
    bool hasAlphanumeric = false;
    for (unsigned char c : text) {
        if (isDigit(c)) {
            hasNumeric = true;
        } else if (alphanumericValue(c) != -1) {
            hasAlphanumeric = true;
        } else {
            return Mode::byte;
        }
    }
    if (hasAlphanumeric) return Mode::alphanumeric;
    if (hasNumeric) return Mode::numeric;
    return Mode::byte;
}

QrStatus SymbolEncoder::appendNumericBytes(std::string_view content, BitVector& bits) {
    const size_t length = content.size();
    size_t i = 0;
    while (i < length) {
        const int d1 = content[i] - '0';
        if (i + 2 < length) {
            const int d2 = content[i + 1] - '0', d3 = content[i + 2] - '0';
            bits.appendBits(static_cast<uint32_t>(d1 * 100 + d2 * 10 + d3), 10);
            i += 3;
        } else if (i + 1 < length) {
            const int d2 = content[i + 1] - '0';
            bits.appendBits(static_cast<uint32_t>(d1 * 10 + d2), 7);
            i += 2;
        } else {
            bits.appendBits(static_cast<uint32_t>(d1), 4);
            i += 1;
        }
    }
    return qrOk();
}

QrStatus SymbolEncoder::appendAlphanumericBytes(std::string_view content, BitVector& bits) {
    const size_t length = content.size();
    size_t i = 0;
    while (i < length) {
        const int code1 = alphanumericValue(static_cast<uint8_t>(content[i]));
        if (code1 == -1) return makeError(kSource, "追加字母数字字节", "无效值");
        if (i + 1 < length) {
            const int code2 = alphanumericValue(static_cast<uint8_t>(content[i + 1]));
            if (code2 == -1) return makeError(kSource, "追加字母数字字节", "无效值");
            bits.appendBits(static_cast<uint32_t>(code1 * 45 + code2), 11);
            i += 2;
        } else {
            bits.appendBits(static_cast<uint32_t>(code1), 6);
            i += 1;
        }
    }
    return qrOk();
}

void SymbolEncoder::append8BitBytes(std::string_view content, BitVector& bits) {
    for (unsigned char c : content) bits.appendBits(c, 8);
}

QrResult<const VersionInfo*> SymbolEncoder::chooseVersion(size_t inputBytes, EcLevel level) {
    for (int number = 1; number <= 40; ++number) {
        auto version = versionByNumber(number);
        if (!version) return version.error();
        const EcBlocks& blocks = version.value()->blocks(level);
        if (static_cast<size_t>(blocks.dataCodewords()) >= inputBytes + 3) return version;
    }
    return makeError(kSource, "初始化二维码", "");
}

void SymbolEncoder::appendModeInfo(Mode mode, BitVector& bits) {
    bits.appendBits(static_cast<uint32_t>(modeInfo(mode).indicator), 4);
}

QrStatus SymbolEncoder::appendLengthInfo(size_t count, int version, Mode mode, BitVector& bits) {
    const int width = countBits(mode, version);
    if (count >= (size_t{1} << width)) return makeError(kSource, "追加长度信息", "要添加信息过多");
    bits.appendBits(static_cast<uint32_t>(count), width);
    return qrOk();
}

QrStatus SymbolEncoder::terminateBits(int dataCodewords, BitVector& bits) {
    const size_t capacity = static_cast<size_t>(dataCodewords) * 8;
    if (bits.size() > capacity) return makeError(kSource, "结束数据位", "数据无法填充");
    for (int i = 0; i < 4 && bits.size() < capacity; ++i) bits.appendBits(0, 1);
    const size_t bitsInLastByte = bits.size() & 7;
    if (bitsInLastByte > 0) bits.appendBits(0, static_cast<int>(8 - bitsInLastByte));
    if (bits.size() % 8 != 0) return makeError(kSource, "结束数据位", "位数不是8的倍数");
    const size_t padBytes = static_cast<size_t>(dataCodewords) - bits.sizeInBytes();
    for (size_t i = 0; i < padBytes; ++i) bits.appendBits(i % 2 == 0 ? 0xEC : 0x11, 8);
    if (bits.size() != capacity) return makeError(kSource, "结束数据位", "位长度不等于容量");
    return qrOk();
}

QrResult<std::pair<int, int>> SymbolEncoder::blockSizes(int totalCodewords, int dataCodewords,
                                                        int blocks, int blockId) {
    if (blockId >= blocks) return makeError(kSource, "根据块ID取数据字节数和容错字节数", "无效值");
    const int longBlocks = totalCodewords % blocks;
    const int shortBlocks = blocks - longBlocks;
    const int shortTotal = totalCodewords / blocks;
    const int shortData = dataCodewords / blocks;
    const int shortEc = shortTotal - shortData;
    // Both groups carry the same number of error-correction codewords.
    assert(shortEc == (shortTotal + 1) - (shortData + 1));
    if (blockId < shortBlocks) return std::pair{shortData, shortEc};
    return std::pair{shortData + 1, shortEc};
}

QrResult<BitVector> SymbolEncoder::interleaveWithEcBytes(const BitVector& bits, int totalCodewords,
                                                         int dataCodewords, int blocks) {
    if (bits.sizeInBytes() != static_cast<size_t>(dataCodewords))
        return makeError(kSource, "交错容错字节", "位数和数据字节数不匹配");
    auto rs = RsEncoder::create(GF256::qrField());
    if (!rs) return rs.error();

    struct Block {
        std::span<const uint8_t> data;
        std::vector<uint8_t> ec;
    };
    std::vector<Block> split;
    split.reserve(static_cast<size_t>(blocks));
    const std::vector<uint8_t>& stream = bits.bytes();
    size_t dataOffset = 0;
    size_t maxData = 0, maxEc = 0;
    for (int i = 0; i < blocks; ++i) {
        auto sizes = blockSizes(totalCodewords, dataCodewords, blocks, i);
        if (!sizes) return sizes.error();
        const auto [dataInBlock, ecInBlock] = sizes.value();
        std::span<const uint8_t> data(stream.data() + dataOffset, static_cast<size_t>(dataInBlock));
        auto ec = rs.value().encode(data, ecInBlock);
        if (!ec) return ec.error();
        maxData = std::max(maxData, data.size());
        maxEc = std::max(maxEc, ec.value().size());
        split.push_back(Block{data, std::move(ec).value()});
        dataOffset += static_cast<size_t>(dataInBlock);
    }
    if (dataOffset != static_cast<size_t>(dataCodewords))
        return makeError(kSource, "交错容错字节", "数据字节数写偏移量不匹配");

    BitVector result;
    for (size_t i = 0; i < maxData; ++i)
        for (const Block& b : split)
            if (i < b.data.size()) result.appendBits(b.data[i], 8);
    for (size_t i = 0; i < maxEc; ++i)
        for (const Block& b : split)
            if (i < b.ec.size()) result.appendBits(b.ec[i], 8);
    if (result.sizeInBytes() != static_cast<size_t>(totalCodewords))
        return makeError(kSource, "交错容错字节", "交错出错");
    return result;
}

QrResult<int> SymbolEncoder::chooseMaskPattern(const BitVector& codewords, EcLevel level,
                                               int version, ModuleMatrix& best) {
    // Everything but the format bits and the mask is the same under every mask: place it
    // once, then per mask write the format bits and invert the data cells. The grid is the
    // one a full build with that mask gives.
    const int n = 17 + 4 * version;
    ModuleMatrix base(n, n);
    base.clear(-1);
    KORVEL_QR_CHECK(MatrixBuilder::embedBasicPatterns(version, base));
    KORVEL_QR_CHECK(MatrixBuilder::embedFormatInfo(level, 0, base));
    KORVEL_QR_CHECK(MatrixBuilder::embedVersionInfo(version, base));
    std::vector<uint8_t> isData(base.cells().size());
    for (size_t i = 0; i < base.cells().size(); ++i) isData[i] = base.cells()[i] == -1;
    KORVEL_QR_CHECK(MatrixBuilder::embedDataBits(codewords, -1, base));

    int bestPenalty = INT_MAX;
    int bestMask = -1;
    ModuleMatrix candidate;
    for (int mask = 0; mask < 8; ++mask) {
        candidate = base;
        KORVEL_QR_CHECK(MatrixBuilder::embedFormatInfo(level, mask, candidate));
        MatrixBuilder::applyMask(mask, isData, candidate);
        const int penalty = MaskScorer::total(candidate);
        if (penalty < bestPenalty) {  // a tie keeps the lower mask
            bestPenalty = penalty;
            bestMask = mask;
            best = candidate;
        }
    }
    return bestMask;
}

QrResult<QrSymbol> encodeSymbol(std::string_view text, EcLevel level) {
    // 1. Mode.
    const Mode mode = SymbolEncoder::chooseMode(text);

    // 2. Data bits; byte mode carries UTF-8.
    BitVector dataBits;
    std::string utf8;
    size_t count = text.size();
    switch (mode) {
        case Mode::numeric:
            KORVEL_QR_CHECK(SymbolEncoder::appendNumericBytes(text, dataBits));
            break;
        case Mode::alphanumeric:
            KORVEL_QR_CHECK(SymbolEncoder::appendAlphanumericBytes(text, dataBits));
            break;
        case Mode::byte:
            utf8 = korvel::text::gbkToUtf8(text);
            SymbolEncoder::append8BitBytes(utf8, dataBits);
            count = utf8.size();
            break;
    }

    // 3. Version.
    auto chosen = SymbolEncoder::chooseVersion(dataBits.sizeInBytes(), level);
    if (!chosen) return chosen.error();
    const VersionInfo& version = *chosen.value();
    const EcBlocks& blocks = version.blocks(level);
    QrSymbol::Fields fields;
    fields.mode = mode;
    fields.level = level;
    fields.version = version.number;
    fields.totalCodewords = version.totalCodewords;
    fields.dataCodewords = blocks.dataCodewords();
    fields.ecCodewords = blocks.ecCodewords();
    fields.blockCount = blocks.blockCount();
    fields.matrixWidth = version.dimension();

    // 4. Header and data.
    BitVector headerAndData;
    SymbolEncoder::appendModeInfo(mode, headerAndData);
    KORVEL_QR_CHECK(SymbolEncoder::appendLengthInfo(count, version.number, mode, headerAndData));
    headerAndData.appendVector(dataBits);

    // 5. Termination and padding.
    KORVEL_QR_CHECK(SymbolEncoder::terminateBits(fields.dataCodewords, headerAndData));

    // 6. Blocks and error correction.
    auto finalBits = SymbolEncoder::interleaveWithEcBytes(headerAndData, fields.totalCodewords,
                                                          fields.dataCodewords, fields.blockCount);
    if (!finalBits) return finalBits.error();

    // 7-8. Mask and grid.
    ModuleMatrix modules;
    auto mask = SymbolEncoder::chooseMaskPattern(finalBits.value(), level, version.number, modules);
    if (!mask) return mask.error();
    fields.maskPattern = mask.value();

    // 9. Result.
    if (!QrSymbol::isValid(fields)) return makeError(kSource, "编码", "无效的二维码");
    return QrSymbol(fields, std::move(modules));
}

}  // namespace korvel::qr
