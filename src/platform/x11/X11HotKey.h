#pragma once
// The Home key taken system-wide: grabbed on the root window together with
// its NumLock and CapsLock variants, on a connection and thread of its own.
// Each press (not its auto-repeats) calls the callback on that thread.
#include <functional>
#include <memory>
#include <string>

#include "input/Outcome.h"
#include "platform/x11/EventThread.h"
#include "platform/x11/X11Connection.h"

namespace korvel::platform {

class X11HotKey {
public:
    // Null with `outcome` failed when the display cannot be opened or another
    // program holds Home (the X server answers BadAccess).
    static std::unique_ptr<X11HotKey> grab(const char* displayName, std::function<void()> onPress,
                                           input::Outcome* outcome);
    ~X11HotKey();  // releases the grab

private:
    X11HotKey(std::unique_ptr<X11Connection> connection, std::function<void()> onPress);
    void onEvent(XEvent& event);
    input::Outcome grabAll();
    void ungrabAll();

    std::unique_ptr<X11Connection> connection_;
    std::function<void()> onPress_;
    int keycode_ = 0;
    bool down_ = false;
    std::unique_ptr<EventThread> thread_;  // last: stops first
};

}  // namespace korvel::platform
