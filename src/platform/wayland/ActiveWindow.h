#pragma once
// Which application window is active, as the compositor's window list says
// (wlroots foreign toplevel, KDE's window management). Keys go to that one.
#include "input/Keyboard.h"

namespace korvel::platform {

class ActiveWindow {
public:
    virtual ~ActiveWindow() = default;
    // The active window, kNoWindow when none is (or the desktop has the focus).
    virtual input::WindowId active() const = 0;
};

}  // namespace korvel::platform
