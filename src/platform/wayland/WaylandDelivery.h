#pragma once
// The Wayland backends of the keyboard and clipboard seams, as far as the
// compositor offers them. wlroots desktops (sway, Hyprland, labwc, ...) offer
// a virtual keyboard, data control and the list of windows; KDE Plasma (KWin)
// offers fake input, data control and its own window list to programs its
// .desktop entry names them for. Elsewhere (GNOME) keys go through the
// desktop's RemoteDesktop portal, which asks the user first.
#include <filesystem>
#include <memory>
#include <string>

#include "platform/wayland/DataControlClipboard.h"
#include "platform/wayland/WaylandKeyboard.h"

namespace korvel::platform {

struct WaylandBackends {
    // Destroyed after the keyboard, which may paste through it.
    std::unique_ptr<input::Clipboard> clipboard;  // null: no clipboard of ours
    std::unique_ptr<WaylandKeyboard> keyboard;    // null: no typing this way
    std::string route;                            // how typing goes, for the user (UTF-8)
};

// Opens typing on $WAYLAND_DISPLAY. A null keyboard with `error` set when
// there is no compositor or it offers no way to type. What the desktop lets
// us keep between runs (the portal's permission) is kept in `storage`.
WaylandBackends openWaylandBackends(const std::filesystem::path& storage, std::string* error);

}  // namespace korvel::platform
