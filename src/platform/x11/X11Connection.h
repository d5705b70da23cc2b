#pragma once
// An Xlib connection owned by one backend object, and a trap that turns X
// protocol errors on it into values: Xlib's default handler would end the
// process, and a refused grab (BadAccess) is an ordinary outcome here.
#include <X11/Xlib.h>

#include <memory>
#include <string>

namespace korvel::platform {

class X11Connection {
public:
    // Opens `displayName` (null: $DISPLAY); null and `error` set on failure.
    static std::unique_ptr<X11Connection> open(const char* displayName, std::string* error);
    ~X11Connection();
    X11Connection(const X11Connection&) = delete;
    X11Connection& operator=(const X11Connection&) = delete;

    Display* display() const { return display_; }
    Window root() const { return DefaultRootWindow(display_); }
    Atom atom(const char* name) const { return XInternAtom(display_, name, False); }

private:
    explicit X11Connection(Display* display) : display_(display) {}
    Display* display_;
};

// Collects the X errors raised on one connection by the calling thread
// between construction and finish(); errors on other connections of the
// process go to whatever handler was installed before ours.
class X11ErrorTrap {
public:
    // `syncFirst`: settle earlier requests first so their errors are not
    // counted here; a thread that knows it has nothing outstanding may skip it.
    explicit X11ErrorTrap(Display* display, bool syncFirst = true);
    ~X11ErrorTrap();
    X11ErrorTrap(const X11ErrorTrap&) = delete;
    X11ErrorTrap& operator=(const X11ErrorTrap&) = delete;

    // Waits for the server to answer everything sent so far; the first error
    // code seen (Success when none).
    int finish();

private:
    Display* display_;
    X11ErrorTrap* outer_;
    int error_ = Success;
    bool finished_ = false;
    friend int trapHandler(Display*, XErrorEvent*);
};

}  // namespace korvel::platform
