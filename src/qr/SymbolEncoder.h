#pragma once
// The encoding pipeline: text and level to a complete symbol. One function per step, in
// the order they run; each can be called on its own (the tests do).
#include <string_view>
#include <utility>
#include <vector>

#include "qr/BitVector.h"
#include "qr/ModuleMatrix.h"
#include "qr/QrError.h"
#include "qr/QrSymbol.h"
#include "qr/QrTables.h"

namespace korvel::qr {

// Encodes text (GBK bytes) at level. Byte mode carries the text as UTF-8, without ECI.
// Each call works on its own data: calls from several threads may overlap.
QrResult<QrSymbol> encodeSymbol(std::string_view text, EcLevel level);

class SymbolEncoder {
public:
    // 1. Numeric if only digits, alphanumeric if only alphanumeric characters, else byte
    //    (also for the empty text).
    static Mode chooseMode(std::string_view text);

    // 2. The data bits of the mode: digits in 10-bit groups of three (7 and 4 bits for a last
    //    two or one), alphanumeric pairs in 11 bits (6 for a last one), bytes in 8 bits.
    static QrStatus appendNumericBytes(std::string_view content, BitVector& bits);
    static QrStatus appendAlphanumericBytes(std::string_view content, BitVector& bits);
    static void append8BitBytes(std::string_view content, BitVector& bits);

    // 3. The smallest version whose data codewords at level are >= inputBytes + 3.
    static QrResult<const VersionInfo*> chooseVersion(size_t inputBytes, EcLevel level);

    // 4. Mode indicator (4 bits) and character count (width by mode and version).
    static void appendModeInfo(Mode mode, BitVector& bits);
    static QrStatus appendLengthInfo(size_t count, int version, Mode mode, BitVector& bits);

    // 5. Terminator (up to 4 zero bits), zero bits to a byte boundary, then 0xEC, 0x11, ...
    //    until dataCodewords bytes.
    static QrStatus terminateBits(int dataCodewords, BitVector& bits);

    // 6. (data codewords, error-correction codewords) of block blockId, 0 <= blockId < blocks:
    //    the first blocks - (total mod blocks) blocks are one codeword shorter.
    static QrResult<std::pair<int, int>> blockSizes(int totalCodewords, int dataCodewords,
                                                    int blocks, int blockId);
    // The data split into blocks, each followed by its Reed-Solomon codewords, interleaved:
    // data codewords column by column, then error-correction codewords the same way.
    static QrResult<BitVector> interleaveWithEcBytes(const BitVector& bits, int totalCodewords,
                                                     int dataCodewords, int blocks);

    // 7-8. Builds the grid under each mask 0..7 and keeps the first with the lowest penalty.
    //      Returns the mask; best receives its grid.
    static QrResult<int> chooseMaskPattern(const BitVector& codewords, EcLevel level, int version,
                                           ModuleMatrix& best);
};

}  // namespace korvel::qr
