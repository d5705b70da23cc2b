#pragma once
// Keystroke delivery on the desktop, ready for a front end: the keyboard
// backend, the clipboard owner and KeystrokeDelivery on top of both, torn
// down in the right order (delivery first: it still uses the others while it
// finishes queued barcodes). On a Wayland session the Wayland backends are
// tried first, X11 (through Xwayland) after them.
#include <memory>
#include <string>

#include "input/Clipboard.h"
#include "input/Keyboard.h"
#include "input/KeystrokeDelivery.h"

namespace korvel::platform {

struct DesktopDelivery {
    std::unique_ptr<input::Keyboard> keyboard;
    std::unique_ptr<input::Clipboard> clipboard;
    std::unique_ptr<input::KeystrokeDelivery> delivery;  // last: destroyed first
    std::string route;  // how typing goes, said once to the user (UTF-8); empty: plain X11
};

// Opens delivery on `displayName` (null: Wayland when $WAYLAND_DISPLAY is set,
// else $DISPLAY). Null with `error` set when there is no display or it lacks
// what typing needs.
std::unique_ptr<DesktopDelivery> openDesktopDelivery(const char* displayName, std::string* error);

}  // namespace korvel::platform
