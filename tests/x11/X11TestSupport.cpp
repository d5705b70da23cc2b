#include "x11/X11TestSupport.h"

#include <X11/XKBlib.h>
#include <X11/Xatom.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <thread>

namespace korvel::testing {

using namespace std::chrono_literals;

bool waitViewable(Display* display, Window window) {
    for (int i = 0; i < 3000; ++i) {
        XWindowAttributes attributes{};
        if (XGetWindowAttributes(display, window, &attributes) &&
            attributes.map_state == IsViewable)
            return true;
        std::this_thread::sleep_for(10ms);
    }
    return false;
}

void centreOf(Display* display, Window window, int& x, int& y) {
    XWindowAttributes attributes{};
    XGetWindowAttributes(display, window, &attributes);
    Window child = 0;
    XTranslateCoordinates(display, window, DefaultRootWindow(display), attributes.width / 2,
                          attributes.height / 2, &x, &y, &child);
}

bool moveWindow(Display* display, Window window, int x, int y) {
    for (int attempt = 0; attempt < 3; ++attempt) {
        XMoveWindow(display, window, x, y);
        XSync(display, False);
        for (int i = 0; i < 200; ++i) {
            int rx = 0, ry = 0;
            Window child = 0;
            XTranslateCoordinates(display, window, DefaultRootWindow(display), 0, 0, &rx, &ry,
                                  &child);
            if (std::abs(rx - x) < 60 && std::abs(ry - y) < 60) return true;
            std::this_thread::sleep_for(10ms);
        }
    }
    return false;
}

bool useRussianGroup(Display* display, const std::string& displayName) {
    const std::string command = "setxkbmap -display " + displayName + " -layout us,ru";
    if (std::system(command.c_str()) != 0) return false;
    XkbLockGroup(display, XkbUseCoreKbd, 1);
    XSync(display, False);
    for (int i = 0; i < 100; ++i) {
        XkbStateRec state{};
        XkbGetState(display, XkbUseCoreKbd, &state);
        if (state.group == 1) return true;
        std::this_thread::sleep_for(10ms);
    }
    return false;
}

std::string tempFolder() {
    std::string pattern = "/tmp/korvel-x11-XXXXXX";
    if (!::mkdtemp(pattern.data())) return "/tmp";
    return pattern;
}

}  // namespace korvel::testing
