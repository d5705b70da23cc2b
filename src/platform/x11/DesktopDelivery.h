#pragma once
// Keystroke delivery on the desktop, ready for a front end: the keyboard
// backend, the clipboard owner and KeystrokeDelivery on top of both, torn
// down in the right order (delivery first: it still uses the others while it
// finishes queued barcodes). On a Wayland session the Wayland backends are
// tried first, X11 (through Xwayland) after them.
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "input/Clipboard.h"
#include "input/Keyboard.h"
#include "input/KeystrokeDelivery.h"
#include "platform/wayland/PickChannel.h"

namespace korvel::platform {

struct DesktopDelivery {
    std::unique_ptr<input::Keyboard> keyboard;
    std::unique_ptr<input::Clipboard> clipboard;
    std::unique_ptr<input::KeystrokeDelivery> delivery;
    std::string route;  // how typing goes, said once to the user (UTF-8); empty: plain X11
    // What a press of the hot key does, where `korvel --pick` stands in for it.
    std::function<bool()> pressHotKey;
    std::unique_ptr<PickServer> picks;  // last: destroyed first, it presses the hot key
};

// Opens delivery on `displayName` (null: Wayland when $WAYLAND_DISPLAY is set,
// else $DISPLAY). Null with `error` set when there is no display or it lacks
// what typing needs.
std::unique_ptr<DesktopDelivery> openDesktopDelivery(const char* displayName, std::string* error);

// Lets `korvel --pick --storage <storage>` press the hot key, where the
// desktop has no hot key for us. False with `error` set when that fails.
bool listenForPicks(DesktopDelivery& desktop, const std::filesystem::path& storage,
                    std::string* error);

}  // namespace korvel::platform
