#include "platform/x11/X11Connection.h"

#include <cstdio>
#include <mutex>
#include <set>

namespace korvel::platform {

namespace {

std::mutex gMutex;
std::set<Display*> gOurs;           // connections opened by this backend
XErrorHandler gPrevious = nullptr;  // the handler before ours
bool gInstalled = false;
thread_local X11ErrorTrap* tTrap = nullptr;

}  // namespace

int trapHandler(Display* display, XErrorEvent* event) {
    if (tTrap && tTrap->display_ == display) {
        if (tTrap->error_ == Success) tTrap->error_ = event->error_code;
        return 0;
    }
    bool ours = false;
    XErrorHandler previous = nullptr;
    {
        std::lock_guard lock(gMutex);
        ours = gOurs.count(display) != 0;
        previous = gPrevious;
    }
    if (ours) {
        // Not fatal: the operation that caused it reports its own failure.
        char text[128] = {};
        XGetErrorText(display, event->error_code, text, sizeof text);
        std::fprintf(stderr, "korvel: X error on the delivery connection: %s (request %d)\n", text,
                     event->request_code);
        return 0;
    }
    return previous ? previous(display, event) : 0;
}

std::unique_ptr<X11Connection> X11Connection::open(const char* displayName, std::string* error) {
    Display* display = XOpenDisplay(displayName);
    if (!display) {
        if (error) {
            const char* name = displayName ? displayName : XDisplayName(nullptr);
            *error = std::string("cannot open X display \"") + (name ? name : "") + "\"";
        }
        return nullptr;
    }
    std::lock_guard lock(gMutex);
    gOurs.insert(display);
    if (!gInstalled) {
        gPrevious = XSetErrorHandler(trapHandler);
        gInstalled = true;
    }
    return std::unique_ptr<X11Connection>(new X11Connection(display));
}

X11Connection::~X11Connection() {
    XCloseDisplay(display_);
    std::lock_guard lock(gMutex);
    gOurs.erase(display_);
}

X11ErrorTrap::X11ErrorTrap(Display* display, bool syncFirst) : display_(display), outer_(tTrap) {
    if (syncFirst) XSync(display_, False);  // errors of earlier requests are not ours to catch
    tTrap = this;
}

int X11ErrorTrap::finish() {
    XSync(display_, False);
    finished_ = true;
    return error_;
}

X11ErrorTrap::~X11ErrorTrap() {
    if (!finished_) XSync(display_, False);
    tTrap = outer_;
}

}  // namespace korvel::platform
