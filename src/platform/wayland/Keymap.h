#pragma once
// The keymap a virtual keyboard uploads before each barcode: one keycode per
// keysym it needs (Unicode keysyms for Chinese), so typing never depends on
// the user's layout, and the layout cannot change what arrives.
#include <cstdint>
#include <map>
#include <span>
#include <string>
#include <vector>

namespace korvel::platform {

using Keysym = std::uint32_t;  // an XKB keysym

struct KeyStroke {
    enum class Kind { Tap, Down, Up };
    Keysym keysym = 0;
    Kind kind = Kind::Tap;
};

struct Keymap {
    std::string text;                           // XKB keymap source, for the compositor
    std::map<Keysym, std::uint32_t> keycodes;   // keysym -> evdev keycode (XKB keycode - 8)
    std::map<Keysym, std::uint32_t> modifiers;  // modifier keysym -> real modifier mask
};

// Room for keysyms in one keymap (XKB keycodes end at 255).
inline constexpr std::size_t kKeymapRoom = 240;

// A keymap with one keycode for each distinct keysym of `keysyms`, in order
// of first appearance, keycodes from 1 (at most kKeymapRoom keysyms).
// Control, Shift and Alt keysyms set their modifier.
Keymap buildKeymap(std::span<const Keysym> keysyms);

// `strokes` cut into runs whose keysyms fit one keymap each, in order.
std::vector<std::span<const KeyStroke>> keymapRuns(std::span<const KeyStroke> strokes);

// The keysym of a Windows virtual-key code (17 Control_L, 86 v, 13 Return,
// ...); 0 for codes without one.
Keysym xkbKeysymForVirtualKey(int virtualKey);

// The keysym that types one Unicode character: Latin-1 keysyms for U+0020-7E
// and U+00A0-FF, Return/Tab/BackSpace/Escape/Delete for their control codes,
// Unicode keysyms (0x01000000 + code) above; 0 for other control codes.
Keysym xkbKeysymForCodePoint(char32_t codePoint);

}  // namespace korvel::platform
