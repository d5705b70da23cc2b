#pragma once
// The keymap the compositor gives the seat's keyboards: the user's layouts,
// sent again whenever they change. Session thread only.
#include <cstdint>
#include <memory>
#include <string>

#include "platform/wayland/WaylandSession.h"

struct wl_seat;
struct wl_keyboard;

namespace korvel::platform {

class SeatKeymap {
public:
    // Null when the compositor offers no seat. Bind before the session starts.
    static std::unique_ptr<SeatKeymap> bind(WaylandSession& session);
    ~SeatKeymap();
    SeatKeymap(const SeatKeymap&) = delete;
    SeatKeymap& operator=(const SeatKeymap&) = delete;

    // The last keymap received (XKB source), empty before the first.
    const std::string& text() const { return text_; }
    // Moves each time a keymap arrives.
    std::uint64_t generation() const { return generation_; }

private:
    struct Events;
    SeatKeymap(WaylandSession& session, wl_seat* seat);

    WaylandSession& session_;
    wl_seat* seat_;
    wl_keyboard* keyboard_ = nullptr;
    std::string text_;
    std::uint64_t generation_ = 0;
};

}  // namespace korvel::platform
