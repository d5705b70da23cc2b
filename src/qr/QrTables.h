#pragma once
// The tables of the QR Code standard (ISO/IEC 18004, Model 2) that the encoder reads:
// modes, error-correction levels, versions with their block structure and alignment
// patterns, and the alphanumeric character values. All are compile-time constants.
#include <array>
#include <cstdint>

#include "qr/QrError.h"

namespace korvel::qr {

enum class Mode { numeric, alphanumeric, byte };

// In the order of the version table's columns.
enum class EcLevel { L = 0, M = 1, Q = 2, H = 3 };

struct ModeInfo {
    Mode mode;
    const char* nameUtf8;          // the mode's name text
    int indicator;                 // 4-bit mode indicator
    std::array<int, 3> countBits;  // count field width for versions 1-9, 10-26, 27-40
};

// One error-correction level of one version: every block carries ecPerBlock
// error-correction codewords; group 1 has count1 blocks of data1 data codewords,
// group 2 has count2 blocks of data2 (= data1 + 1) data codewords.
struct EcBlocks {
    int ecPerBlock;
    int count1;
    int data1;
    int count2;
    int data2;

    constexpr int blockCount() const { return count1 + count2; }
    constexpr int dataCodewords() const { return count1 * data1 + count2 * data2; }
    constexpr int ecCodewords() const { return blockCount() * ecPerBlock; }
};

struct VersionInfo {
    int number;                      // 1 <= number <= 40
    int totalCodewords;              // data + error correction, all blocks
    std::array<EcBlocks, 4> levels;  // indexed by EcLevel
    std::array<int, 7> alignment;    // alignment pattern centre coordinates, 0 after the last

    constexpr int dimension() const { return 17 + 4 * number; }
    constexpr const EcBlocks& blocks(EcLevel level) const {
        return levels[static_cast<int>(level)];
    }
    constexpr int alignmentCount() const {
        int n = 0;
        while (n < 7 && alignment[static_cast<size_t>(n)] != 0) ++n;
        return n;
    }
};

const ModeInfo& modeInfo(Mode mode);
// Width of the character count field of mode at version 1..40.
int countBits(Mode mode, int version);

// The two format bits of a level: L 01, M 00, Q 11, H 10.
int levelFormatBits(EcLevel level);
char levelLetter(EcLevel level);

// Version 1..40; any other number is reported.
QrResult<const VersionInfo*> versionByNumber(int number);

// The alphanumeric value of a byte (0..44), or -1 when it has none.
int alphanumericValue(uint8_t byte);

// Builds the tables that are not compile-time constants (the GF256 log tables and the
// Reed-Solomon generators). Calling it at program start keeps that work out of the first
// encoding; encoding works without it too. Safe to call from several threads.
void buildQrTables();

}  // namespace korvel::qr
