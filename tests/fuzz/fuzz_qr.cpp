// The QR encoder on arbitrary text (GBK bytes) at every level, each symbol
// drawn for the terminal, and the picture entry with its own checks.
#include <cstdint>
#include <optional>
#include <string_view>

#include "FuzzSupport.h"
#include "qr/QrPicture.h"
#include "qr/SymbolEncoder.h"
#include "qr/TerminalRender.h"

using namespace korvel;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text = fuzz::asText(data, size);
    for (qr::EcLevel level : {qr::EcLevel::L, qr::EcLevel::M, qr::EcLevel::Q, qr::EcLevel::H}) {
        const auto symbol = qr::encodeSymbol(text, level);
        if (!symbol) continue;
        const qr::QrSymbol& s = symbol.value();
        fuzz::require(s.level() == level && s.version() >= 1 && s.version() <= 40 &&
                          s.matrixWidth() == 17 + 4 * s.version() && s.maskPattern() >= 0 &&
                          s.maskPattern() <= 7,
                      "a symbol is of the level asked for and of a valid version and mask");
        qr::renderTerminal(s, s.version() % 2 == 0);
    }
    qr::parseLevel(text);
    (void)qr::createQrPicture(text, std::nullopt, 0, 0, 0xFFFFFF, 0x000000);
    return 0;
}
