#pragma once
// The QR module's entry: a text to a complete 24-bit BMP file in memory.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "qr/QrError.h"
#include "qr/QrSymbol.h"
#include "qr/QrTables.h"

namespace korvel::qr {

// Where a symbol of matrixWidth modules lands in a picture of width × height pixels (sizes
// after their defaults): a quiet zone of 2 modules per side, the largest whole scale that
// fits, centred with the fractions dropped. A symbol larger than the picture gets a render
// area larger than the picture, of which the picture shows the top-left part.
struct PictureLayout {
    int renderWidth;   // max(width, matrixWidth + 4)
    int renderHeight;  // max(height, matrixWidth + 4)
    int scale;         // pixels per module, >= 1
    int left;          // first pixel column of the symbol
    int top;           // first pixel row of the symbol
};
PictureLayout pictureLayout(int matrixWidth, int width, int height);

// The level letter, upper-cased: exactly "L", "M", "Q" or "H" (GBK/ASCII).
std::optional<EcLevel> parseLevel(std::string_view letter);

// A copy of text (GBK) without half-width spaces and full-width spaces (A1 A1).
std::string withoutSpaces(std::string_view text);

// The symbol createQrPicture draws: the same entry checks (a text of spaces only, the level
// letter) and the same encoding, for callers that draw the symbol another way.
QrResult<QrSymbol> createQrSymbol(std::string_view text, std::optional<std::string_view> level);

// text (GBK, encoded as given, spaces included) at level (std::nullopt = "L"), drawn into a
// width × height picture (0 or less = 100) in foreground on background. Colours are
// 0x00BBGGRR: red in the lowest byte. The BMP is bottom-up, 24 bits per pixel.
// Errors: a text of spaces only, a level other than L/M/Q/H (any case), and the
// encoder's own.
QrResult<std::vector<uint8_t>> createQrPicture(std::string_view text,
                                               std::optional<std::string_view> level, int width,
                                               int height, uint32_t background,
                                               uint32_t foreground);

}  // namespace korvel::qr
