#pragma once
// Keystroke delivery on the Windows desktop, ready for a front end: the
// keyboard backend, the clipboard owner and KeystrokeDelivery on top of both,
// torn down in the right order (delivery first: it still uses the others
// while it finishes queued barcodes).
#include <memory>
#include <string>

#include "input/KeystrokeDelivery.h"
#include "platform/win32/Win32Clipboard.h"
#include "platform/win32/Win32Keyboard.h"

namespace korvel::platform {

struct DesktopDelivery {
    std::unique_ptr<Win32Keyboard> keyboard;
    std::unique_ptr<Win32Clipboard> clipboard;
    std::unique_ptr<input::KeystrokeDelivery> delivery;  // last: destroyed first
};

// Null with `error` set when the clipboard's owner window cannot be made.
std::unique_ptr<DesktopDelivery> openDesktopDelivery(std::string* error);

}  // namespace korvel::platform
