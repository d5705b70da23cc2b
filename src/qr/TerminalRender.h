#pragma once
// A symbol drawn with Unicode half blocks for a terminal: two module rows per text line.
#include <string>

#include "qr/QrSymbol.h"

namespace korvel::qr {

// UTF-8 text, one line per two module rows, each line ending in "\n", with a quiet zone of
// quietZone (>= 2; 4 reads best with phone cameras) light modules around the symbol.
// Light modules are drawn as blocks and dark ones as blanks ("█", "▀", "▄", " "), so on a
// terminal with light text on a dark background the code shows the right way round.
// With ansiColours every line is wrapped in explicit colours (bright white text on black),
// which shows correctly on any terminal that understands them.
std::string renderTerminal(const QrSymbol& symbol, bool ansiColours, int quietZone = 4);

}  // namespace korvel::qr
