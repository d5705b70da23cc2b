#pragma once
// One zwp_virtual_keyboard_v1 for the program's life (a new one loses its
// first keys until the seat has taken it in). Before every batch it uploads
// a keymap holding exactly the batch's keysyms and waits for the compositor
// to take it: a layout change in the compositor replaces our keymap, so an
// older upload cannot be trusted. Session thread only.
#include <memory>
#include <span>
#include <string>

#include "input/Outcome.h"
#include "platform/wayland/KeyInjector.h"
#include "platform/wayland/Keymap.h"
#include "platform/wayland/WaylandSession.h"

struct zwp_virtual_keyboard_v1;

namespace korvel::platform {

class VirtualKeyboard : public KeyInjector {
public:
    // Null with `error` set when the compositor offers no virtual keyboards or no seat.
    static std::unique_ptr<VirtualKeyboard> create(WaylandSession& session, std::string* error);
    ~VirtualKeyboard() override;
    VirtualKeyboard(const VirtualKeyboard&) = delete;
    VirtualKeyboard& operator=(const VirtualKeyboard&) = delete;

    // Types `strokes` in order and returns once the compositor handled them.
    input::Outcome type(std::span<const KeyStroke> strokes) override;

private:
    VirtualKeyboard(WaylandSession& session, zwp_virtual_keyboard_v1* keyboard);
    bool upload(const Keymap& keymap);
    void key(std::uint32_t keycode, bool down);

    WaylandSession& session_;
    zwp_virtual_keyboard_v1* keyboard_;
    std::uint32_t modifiers_ = 0;
};

}  // namespace korvel::platform
