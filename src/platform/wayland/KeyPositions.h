#pragma once
// Where the keys are in a keymap the compositor owns (KDE's fake input sends
// key positions, read through the user's layout): for each keysym the key
// and the modifier keys to hold. Found only where every layout of the keymap
// gives the same result, since no client is told which layout is active; a
// character no key gives that way has no position, and is never typed as
// something else.
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/wayland/Keymap.h"

namespace korvel::platform {

// A key to press, as an evdev key code, with the modifier keys held around it.
struct KeyPosition {
    std::uint32_t key = 0;
    std::vector<std::uint32_t> held;  // evdev codes, pressed in order
    bool operator==(const KeyPosition&) const = default;
};

// The lock keys that are on: they change what a key gives.
struct Locks {
    bool caps = false;
    bool num = false;
    bool operator==(const Locks&) const = default;
};

class KeyPositions {
public:
    // Null when `keymapText` (XKB keymap source) does not compile.
    static std::unique_ptr<KeyPositions> compile(const std::string& keymapText, Locks locks = {});

    // The position of `keysym`: for characters any key that gives the same
    // character (a Unicode keysym finds a legacy one), else the keysym itself.
    std::optional<KeyPosition> find(Keysym keysym) const;

private:
    std::map<Keysym, KeyPosition> byKeysym_;
    std::map<char32_t, KeyPosition> byCharacter_;
};

}  // namespace korvel::platform
