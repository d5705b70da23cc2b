#pragma once
// Finding and focusing application windows.
#include <X11/Xlib.h>

#include <chrono>

#include "input/Outcome.h"

namespace korvel::platform {

// The client window under the pointer: the window carrying WM_STATE below
// the top-level window there (not the window manager's frame), or that
// top-level window itself when no window manager set WM_STATE. None if the
// pointer is over the bare root window.
Window clientWindowUnderPointer(Display* display);

// The client window that gets keyboard input now: the focused window's
// nearest ancestor with WM_STATE, or, without a window manager, its viewable
// top-level window; with the focus following the pointer, the client under
// it. None when only the root or a window manager's own window (override
// redirect, no WM_STATE) has the focus.
Window focusedClientWindow(Display* display);

// True when the input focus is `window` or a window inside it.
bool hasFocus(Display* display, Window window);

// Asks the window manager to activate `window` (_NET_ACTIVE_WINDOW), or sets
// the focus directly when there is none or it does not comply, and waits up
// to `limit` until the window has the focus.
input::Outcome activate(Display* display, Window window, std::chrono::milliseconds limit);

}  // namespace korvel::platform
