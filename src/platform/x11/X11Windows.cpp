#include "platform/x11/X11Windows.h"

#include <X11/Xatom.h>

#include <cstdio>
#include <deque>
#include <vector>
#include <thread>

#include "platform/x11/X11Connection.h"

namespace korvel::platform {

namespace {

bool hasWmState(Display* display, Window window) {
    const Atom wmState = XInternAtom(display, "WM_STATE", False);
    Atom type = None;
    int format = 0;
    unsigned long items = 0, after = 0;
    unsigned char* data = nullptr;
    X11ErrorTrap trap(display);
    const int rc = XGetWindowProperty(display, window, wmState, 0, 0, False, AnyPropertyType, &type,
                                      &format, &items, &after, &data);
    if (data) XFree(data);
    return trap.finish() == Success && rc == Success && type != None;
}

std::vector<Window> children(Display* display, Window window) {
    Window root = 0, parent = 0;
    Window* list = nullptr;
    unsigned int count = 0;
    std::vector<Window> out;
    X11ErrorTrap trap(display);
    if (XQueryTree(display, window, &root, &parent, &list, &count) && list) {
        out.assign(list, list + count);
        XFree(list);
    }
    trap.finish();
    return out;
}

Window parentOf(Display* display, Window window) {
    Window root = 0, parent = 0;
    Window* list = nullptr;
    unsigned int count = 0;
    X11ErrorTrap trap(display);
    const Status ok = XQueryTree(display, window, &root, &parent, &list, &count);
    if (list) XFree(list);
    trap.finish();
    return ok ? parent : None;
}

bool windowManagerSupportsActivation(Display* display) {
    const Window root = DefaultRootWindow(display);
    Atom type = None;
    int format = 0;
    unsigned long items = 0, after = 0;
    unsigned char* data = nullptr;
    const Atom check = XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", False);
    if (XGetWindowProperty(display, root, check, 0, 1, False, XA_WINDOW, &type, &format, &items,
                           &after, &data) != Success ||
        !data || items == 0) {
        if (data) XFree(data);
        return false;
    }
    XFree(data);
    return true;
}

}  // namespace

Window clientWindowUnderPointer(Display* display) {
    const Window root = DefaultRootWindow(display);
    Window rootReturn = 0, child = 0;
    int rx = 0, ry = 0, wx = 0, wy = 0;
    unsigned int mask = 0;
    if (!XQueryPointer(display, root, &rootReturn, &child, &rx, &ry, &wx, &wy, &mask) || child == None)
        return None;
    if (hasWmState(display, child)) return child;
    // Breadth first: the client is the frame's nearest descendant with WM_STATE.
    std::deque<Window> queue{child};
    while (!queue.empty()) {
        const Window w = queue.front();
        queue.pop_front();
        for (Window c : children(display, w)) {
            if (hasWmState(display, c)) return c;
            queue.push_back(c);
        }
    }
    return child;
}

bool hasFocus(Display* display, Window window) {
    Window focus = None;
    int revert = 0;
    XGetInputFocus(display, &focus, &revert);
    const Window root = DefaultRootWindow(display);
    for (Window w = focus; w != None && w != PointerRoot && w != root; w = parentOf(display, w))
        if (w == window) return true;
    return false;
}

input::Outcome activate(Display* display, Window window, std::chrono::milliseconds limit) {
    if (hasFocus(display, window)) return input::Outcome::ok();
    const auto start = std::chrono::steady_clock::now();
    const auto waitFocus = [&](std::chrono::milliseconds until) {
        while (std::chrono::steady_clock::now() - start < until) {
            if (hasFocus(display, window)) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return hasFocus(display, window);
    };
    if (windowManagerSupportsActivation(display)) {
        XEvent event{};
        event.xclient.type = ClientMessage;
        event.xclient.window = window;
        event.xclient.message_type = XInternAtom(display, "_NET_ACTIVE_WINDOW", False);
        event.xclient.format = 32;
        event.xclient.data.l[0] = 2;  // source: a pager-like tool acting for the user
        event.xclient.data.l[1] = CurrentTime;
        X11ErrorTrap trap(display);
        XSendEvent(display, DefaultRootWindow(display), False,
                   SubstructureRedirectMask | SubstructureNotifyMask, &event);
        if (trap.finish() != Success)
            return input::Outcome::failed("the captured window no longer exists");
        if (waitFocus(limit / 2)) return input::Outcome::ok();
    }
    {
        X11ErrorTrap trap(display);
        XRaiseWindow(display, window);
        XSetInputFocus(display, window, RevertToParent, CurrentTime);
        const int error = trap.finish();
        if (error == BadWindow) return input::Outcome::failed("the captured window no longer exists");
    }
    if (waitFocus(limit)) return input::Outcome::ok();
    char text[96];
    std::snprintf(text, sizeof text, "window 0x%lx did not take the keyboard focus in %lld ms",
                  static_cast<unsigned long>(window), static_cast<long long>(limit.count()));
    return input::Outcome::retry(text);
}

}  // namespace korvel::platform
