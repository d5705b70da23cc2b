#pragma once
// Windows virtual-key codes and UTF-16 text as X keysyms.
#include <X11/X.h>

#include <cstdint>

namespace korvel::platform {

// The keysym of a virtual-key code (17 Control_L, 86 v, 13 Return, 9 Tab,
// 37-40 arrows, 36 Home, ...); NoSymbol for codes without one.
KeySym keysymForVirtualKey(int virtualKey);

// The keysym that types one Unicode character: Latin-1 keysyms for U+0020-7E
// and U+00A0-FF, Return/Tab/BackSpace/Escape/Delete for their control codes,
// Unicode keysyms (0x01000000 + code) above; NoSymbol for other control codes.
KeySym keysymForCodePoint(char32_t codePoint);

}  // namespace korvel::platform
