#pragma once
// Keystroke delivery on the desktop's X display, ready for a front end: the
// keyboard backend, the clipboard owner and KeystrokeDelivery on top of both,
// torn down in the right order (delivery first: it still uses the others
// while it finishes queued barcodes).
#include <memory>
#include <string>

#include "input/KeystrokeDelivery.h"
#include "platform/x11/X11Clipboard.h"
#include "platform/x11/X11Keyboard.h"

namespace korvel::platform {

struct DesktopDelivery {
    std::unique_ptr<X11Keyboard> keyboard;
    std::unique_ptr<X11Clipboard> clipboard;
    std::unique_ptr<input::KeystrokeDelivery> delivery;  // last: destroyed first
};

// Opens delivery on `displayName` (null: $DISPLAY). Null with `error` set
// when there is no display or it lacks what typing needs.
std::unique_ptr<DesktopDelivery> openDesktopDelivery(const char* displayName, std::string* error);

}  // namespace korvel::platform
