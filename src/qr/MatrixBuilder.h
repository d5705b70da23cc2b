#pragma once
// Places everything a symbol carries into its module grid, in the standard's order:
// finder patterns with separators, the dark module, alignment patterns, timing patterns,
// format information, version information and the data bits under a mask.
#include <cstdint>
#include <vector>

#include "qr/BitVector.h"
#include "qr/ModuleMatrix.h"
#include "qr/QrError.h"
#include "qr/QrTables.h"

namespace korvel::qr {

class MatrixBuilder {
public:
    // The whole grid for a final codeword stream: clears the matrix (dimension × dimension
    // of the version) to -1 and places every part. 1 <= version <= 40, 0 <= mask <= 7.
    static QrStatus buildMatrix(const BitVector& codewords, EcLevel level, int version, int mask,
                                ModuleMatrix& matrix);

    // Steps of buildMatrix, in order.
    static QrStatus embedBasicPatterns(int version, ModuleMatrix& matrix);
    static QrStatus embedFormatInfo(EcLevel level, int mask, ModuleMatrix& matrix);
    static QrStatus embedVersionInfo(int version, ModuleMatrix& matrix);
    // Fills the cells still -1 in the zig-zag order; mask -1 leaves the data unmasked.
    static QrStatus embedDataBits(const BitVector& codewords, int mask, ModuleMatrix& matrix);

    // Inverts the data cells (isData[i] != 0 for cells()[i]) where the mask's condition holds.
    static void applyMask(int mask, const std::vector<uint8_t>& isData, ModuleMatrix& matrix);

    // Level bits and mask bits (5 bits) with their BCH(15,5) code, xor 0x5412: 15 bits.
    static QrResult<XorBitVector> formatInfoBits(EcLevel level, int mask);
    // The version (6 bits) with its BCH(18,6) code: 18 bits. 7 <= version <= 40.
    static BitVector versionInfoBits(int version);
    // The remainder of value × x^(degree of poly) divided by poly, over GF(2).
    static uint32_t bchCode(uint32_t value, uint32_t poly);

private:
    static QrStatus embedFinderPatternsAndSeparators(ModuleMatrix& matrix);
    static QrStatus embedFinderPattern(int xStart, int yStart, ModuleMatrix& matrix);
    static QrStatus embedHorizontalSeparator(int xStart, int yStart, ModuleMatrix& matrix);
    static QrStatus embedVerticalSeparator(int xStart, int yStart, ModuleMatrix& matrix);
    static QrStatus embedDarkModule(ModuleMatrix& matrix);
    static QrStatus embedAlignmentPatterns(int version, ModuleMatrix& matrix);
    static QrStatus embedAlignmentPattern(int xStart, int yStart, ModuleMatrix& matrix);
    static QrStatus embedTimingPatterns(ModuleMatrix& matrix);
};

}  // namespace korvel::qr
