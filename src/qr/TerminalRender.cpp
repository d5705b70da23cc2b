#include "qr/TerminalRender.h"

#include <cassert>

namespace korvel::qr {
namespace {
constexpr const char* kFull = "\u2588";   // █ both halves light
constexpr const char* kUpper = "\u2580";  // ▀ upper half light
constexpr const char* kLower = "\u2584";  // ▄ lower half light
constexpr const char* kColoursOn = "\x1b[40;97m";
constexpr const char* kColoursOff = "\x1b[0m";
}  // namespace

std::string renderTerminal(const QrSymbol& symbol, bool ansiColours, int quietZone) {
    assert(quietZone >= 2);
    const int n = symbol.matrixWidth();
    const int span = n + 2 * quietZone;
    // Light outside the symbol, including the half row below an odd last line.
    auto light = [&](int x, int y) {
        const int mx = x - quietZone, my = y - quietZone;
        if (mx < 0 || my < 0 || mx >= n || my >= n) return true;
        return !symbol.isDark(mx, my);
    };
    std::string out;
    out.reserve(static_cast<size_t>((span + 1) / 2) * (static_cast<size_t>(span) * 3 + 16));
    for (int y = 0; y < span; y += 2) {
        if (ansiColours) out += kColoursOn;
        for (int x = 0; x < span; ++x) {
            const bool top = light(x, y);
            const bool bottom = light(x, y + 1);
            out += top && bottom ? kFull : top ? kUpper : bottom ? kLower : " ";
        }
        if (ansiColours) out += kColoursOff;
        out += '\n';
    }
    return out;
}

}  // namespace korvel::qr
