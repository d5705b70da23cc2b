#pragma once
// Types keysyms with XTest on one connection. Each keysym is found in the
// keyboard's current layout group (XkbGetState) at the level the locked
// modifiers leave (Shift added when needed); a keysym the layout does not
// have (Chinese, or Latin letters while a Cyrillic group is active) is bound
// to a spare keycode (one without symbols). A binding stays until the
// keyboard has been quiet for a while, then every spare keycode is emptied
// again, so the keymap ends exactly as it was.
//
// Why not unbind right after the press: a target reads the changed keymap
// only when it gets round to the mapping event (Qt recompiles its whole
// keymap then); if the keycode was emptied before that, the key arrives as
// nothing. A binding is therefore only changed or removed once it has not
// been pressed for `quiet`.
#include <X11/XKBlib.h>
#include <X11/Xlib.h>

#include <array>
#include <chrono>
#include <map>
#include <optional>
#include <span>
#include <vector>

#include "input/Outcome.h"

namespace korvel::platform {

struct KeyAction {
    enum class Kind { Tap, Down, Up };
    KeySym keysym = NoSymbol;
    Kind kind = Kind::Tap;
};

class XTestTypist {
public:
    // `quiet`: how long a bound keycode must go unpressed before it may be
    // emptied or bound to another character.
    XTestTypist(Display* display, std::chrono::milliseconds quiet);
    ~XTestTypist();
    XTestTypist(const XTestTypist&) = delete;
    XTestTypist& operator=(const XTestTypist&) = delete;

    // False when the server lacks XTest or XKB.
    bool usable() const { return usable_; }

    // Releases the modifier keys the user still holds, then types `actions`
    // in order and waits until the server has processed them.
    input::Outcome type(std::span<const KeyAction> actions);

    // The keycode of a keysym in the core keymap, 0 if none.
    int keycodeOf(KeySym keysym);

    // Empties the spare keycodes once nothing was typed for `quiet`; true
    // when no binding is left. restoreNow() does it at once (shutdown).
    bool restoreIfQuiet();
    void restoreNow();
    // Reads a keymap that changed (our own bindings included) now, so the
    // next type() does not have to.
    void refreshKeymap() { refreshIfChanged(); }
    // When restoreIfQuiet() will next have work, or nullopt when nothing is bound.
    std::optional<std::chrono::steady_clock::time_point> restoreDue() const;

private:
    struct Resolved {
        KeyCode keycode = 0;
        bool shift = false;
    };
    void refreshIfChanged();
    void loadKeymap();
    bool resolve(KeySym keysym, unsigned group, unsigned lockedMods, Resolved& out) const;
    void releaseHeldModifiers();
    void bind(const std::vector<std::pair<KeyCode, KeySym>>& bindings);
    void press(KeyCode keycode, bool down);
    void dropStaleBindings();

    struct Binding {
        KeyCode keycode = 0;
        std::chrono::steady_clock::time_point lastPress;
    };

    Display* display_;
    std::chrono::milliseconds quiet_;
    std::map<KeySym, Binding> bound_;
    std::chrono::steady_clock::time_point lastTyping_;
    bool usable_ = false;
    int xkbEventBase_ = 0;
    XkbDescPtr xkb_ = nullptr;
    XModifierKeymap* modmap_ = nullptr;
    std::array<bool, 256> isSpare_{};
    std::vector<KeyCode> spares_;  // keycodes without symbols or modifiers, or bound by us
};

}  // namespace korvel::platform
