#include "platform/x11/DesktopDelivery.h"

#include <cstdlib>

#include "platform/wayland/WaylandDelivery.h"
#include "platform/x11/X11Clipboard.h"
#include "platform/x11/X11Keyboard.h"

namespace korvel::platform {

namespace {

// Typing through a Wayland protocol, when this is a Wayland session that offers one.
std::unique_ptr<DesktopDelivery> openWaylandDelivery(std::string* why) {
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    if (!wayland || !*wayland) return nullptr;
    WaylandBackends backends = openWaylandBackends(why);
    if (!backends.keyboard) return nullptr;
    auto d = std::make_unique<DesktopDelivery>();
    d->pressHotKey = [keyboard = backends.keyboard.get()] { return keyboard->pressHotKey(); };
    d->keyboard = std::move(backends.keyboard);
    d->clipboard = std::move(backends.clipboard);
    d->route = std::move(backends.route);
    return d;
}

}  // namespace

std::unique_ptr<DesktopDelivery> openDesktopDelivery(const char* displayName, std::string* error) {
    std::string waylandWhy;
    auto d = displayName ? nullptr : openWaylandDelivery(&waylandWhy);
    if (!d) {
        if (!displayName) {
            const char* env = std::getenv("DISPLAY");
            if (!env || !*env) {
                if (error)
                    *error = waylandWhy.empty()
                                 ? "no X display (DISPLAY is not set)"
                                 : waylandWhy + "; no X display (DISPLAY is not set)";
                return nullptr;
            }
        }
        d = std::make_unique<DesktopDelivery>();
        d->keyboard = X11Keyboard::open(displayName, error);
        if (!d->keyboard) return nullptr;
        d->clipboard = X11Clipboard::open(displayName, error);
        if (!d->clipboard) return nullptr;
        // On a Wayland session, XTest reaches only the programs that run under Xwayland.
        if (!waylandWhy.empty())
            d->route = "键盘输出经 Xwayland（X11），只能输入到 X11 程序中（" + waylandWhy + "）";
    }
    d->delivery = std::make_unique<input::KeystrokeDelivery>(*d->keyboard, d->clipboard.get());
    return d;
}

bool listenForPicks(DesktopDelivery& desktop, const std::filesystem::path& storage,
                    std::string* error) {
    if (!desktop.pressHotKey) return true;  // the hot key is a real key here
    const auto socket = pickSocketPath(storage, error);
    if (socket.empty()) return false;
    desktop.picks = PickServer::listen(socket, desktop.pressHotKey, error);
    return desktop.picks != nullptr;
}

}  // namespace korvel::platform
