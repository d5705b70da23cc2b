#pragma once
// Keystroke delivery on this computer's desktop, ready for a front end: the
// system's keyboard backend and clipboard owner with KeystrokeDelivery on top.
// DesktopDelivery_posix.cpp chooses among the session's backends (a Wayland
// protocol, else X11, through Xwayland as the last resort), and lets
// `korvel --pick` stand in for the hot key where the desktop has none for us;
// DesktopDelivery_win32.cpp uses the Win32 backends.
#include <filesystem>
#include <memory>
#include <string>

#include "input/DeliveryHandle.h"

namespace korvel::platform {

// Typing on the session's desktop; `storage` is the folder whose receiver
// `korvel --pick --storage <storage>` reaches. The delivery owns its backends
// (and the pick listener), torn down delivery first, as it still uses them
// while it finishes queued barcodes. No delivery, with the error set, when the
// desktop lacks what typing needs (no display, no clipboard owner).
input::DeliveryHandle openDesktopDelivery(const std::filesystem::path& storage);

}  // namespace korvel::platform
