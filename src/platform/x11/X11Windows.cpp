#include "platform/x11/X11Windows.h"

#include <X11/Xatom.h>

#include <algorithm>
#include <cstdio>
#include <deque>
#include <thread>
#include <vector>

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

// A current server time: the window manager focuses with the time we give
// it, and the server ignores a focus change older than the last one.
Time serverTime(Display* display) {
    XSetWindowAttributes attributes{};
    attributes.event_mask = PropertyChangeMask;
    const Window helper =
        XCreateWindow(display, DefaultRootWindow(display), -10, -10, 1, 1, 0, CopyFromParent,
                      InputOnly, CopyFromParent, CWEventMask, &attributes);
    const Atom stamp = XInternAtom(display, "_KORVEL_TIME_STAMP", False);
    XChangeProperty(display, helper, stamp, XA_STRING, 8, PropModeAppend, nullptr, 0);
    XEvent event;
    struct Want {
        Window window;
        Atom atom;
    } want{helper, stamp};
    XIfEvent(
        display, &event,
        [](Display*, XEvent* e, XPointer arg) -> Bool {
            const auto* w = reinterpret_cast<Want*>(arg);
            return e->type == PropertyNotify && e->xproperty.window == w->window &&
                   e->xproperty.atom == w->atom;
        },
        reinterpret_cast<XPointer>(&want));
    XDestroyWindow(display, helper);
    return event.xproperty.time;
}

}  // namespace

Window clientWindowUnderPointer(Display* display) {
    const Window root = DefaultRootWindow(display);
    Window rootReturn = 0, child = 0;
    int rx = 0, ry = 0, wx = 0, wy = 0;
    unsigned int mask = 0;
    if (!XQueryPointer(display, root, &rootReturn, &child, &rx, &ry, &wx, &wy, &mask) ||
        child == None)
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

Window focusedClientWindow(Display* display) {
    Window focus = None;
    int revert = 0;
    XGetInputFocus(display, &focus, &revert);
    const Window root = DefaultRootWindow(display);
    if (focus == None) return None;
    // Keys then go to the window under the pointer.
    if (focus == PointerRoot || focus == root) return clientWindowUnderPointer(display);
    Window topLevel = None;
    for (Window w = focus; w != None && w != root; w = parentOf(display, w)) {
        if (hasWmState(display, w)) return w;
        topLevel = w;
    }
    if (topLevel == None) return None;
    X11ErrorTrap trap(display);
    XWindowAttributes attributes{};
    const Status got = XGetWindowAttributes(display, topLevel, &attributes);
    if (trap.finish() != Success || !got) return None;  // gone meanwhile
    return attributes.map_state == IsViewable && !attributes.override_redirect ? topLevel : None;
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
    // With a window manager the request goes through it: it handles requests
    // in order, so an older activation still in its queue cannot take the
    // focus away again after we checked it.
    if (windowManagerSupportsActivation(display)) {
        // The window manager focuses with the time of the last event it saw;
        // a fresh property change on the root gives it a current one, or the
        // server would ignore its focus change as older than the last.
        XChangeProperty(display, DefaultRootWindow(display),
                        XInternAtom(display, "_KORVEL_TIME_STAMP", False), XA_STRING, 8,
                        PropModeAppend, nullptr, 0);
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
        XWindowAttributes attributes{};
        if (!XGetWindowAttributes(display, window, &attributes) || trap.finish() == BadWindow)
            return input::Outcome::failed("the captured window no longer exists");
        if (attributes.map_state == IsViewable) {
            XRaiseWindow(display, window);
            XSetInputFocus(display, window, RevertToParent, serverTime(display));
            trap.finish();
        }
    }
    if (waitFocus(limit)) return input::Outcome::ok();
    char text[96];
    std::snprintf(text, sizeof text, "window 0x%lx did not take the keyboard focus in %lld ms",
                  static_cast<unsigned long>(window), static_cast<long long>(limit.count()));
    return input::Outcome::retry(text);
}

}  // namespace korvel::platform
