#include <cstdlib>

#include "platform/delivery/DesktopDelivery.h"
#include "platform/wayland/PickChannel.h"
#include "platform/wayland/WaylandDelivery.h"
#include "platform/x11/X11Clipboard.h"
#include "platform/x11/X11Keyboard.h"

namespace korvel::platform {
namespace {

struct SessionDelivery {
    std::unique_ptr<input::Clipboard> clipboard;  // outlives the keyboard, which may paste with it
    std::unique_ptr<input::Keyboard> keyboard;
    std::unique_ptr<input::KeystrokeDelivery> delivery;
    // What a press of the hot key does, where `korvel --pick` stands in for it.
    std::function<bool()> pressHotKey;
    std::unique_ptr<PickServer> picks;  // last: destroyed first, it presses the hot key
};

// Typing through a Wayland protocol, when this is a Wayland session that offers one.
bool openOnWayland(SessionDelivery& d, std::string* route, std::string* why) {
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    if (!wayland || !*wayland) return false;
    WaylandBackends backends = openWaylandBackends(why);
    if (!backends.keyboard) return false;
    d.pressHotKey = [keyboard = backends.keyboard.get()] { return keyboard->pressHotKey(); };
    d.keyboard = std::move(backends.keyboard);
    d.clipboard = std::move(backends.clipboard);
    *route = std::move(backends.route);
    return true;
}

// Typing through the X server of $DISPLAY.
bool openOnX11(SessionDelivery& d, const std::string& waylandWhy, std::string* route,
               std::string* error) {
    const char* display = std::getenv("DISPLAY");
    if (!display || !*display) {
        if (error)
            *error = waylandWhy.empty() ? "no X display (DISPLAY is not set)"
                                        : waylandWhy + "; no X display (DISPLAY is not set)";
        return false;
    }
    d.keyboard = X11Keyboard::open(nullptr, error);
    if (!d.keyboard) return false;
    d.clipboard = X11Clipboard::open(nullptr, error);
    if (!d.clipboard) return false;
    // On a Wayland session, XTest reaches only the programs that run under Xwayland.
    if (!waylandWhy.empty())
        *route = "键盘输出经 Xwayland（X11），只能输入到 X11 程序中（" + waylandWhy + "）";
    return true;
}

// Lets `korvel --pick --storage <storage>` press the hot key, where the
// desktop has no hot key for us.
bool listenForPicks(SessionDelivery& d, const std::filesystem::path& storage, std::string* error) {
    if (!d.pressHotKey) return true;  // the hot key is a real key here
    const auto socket = pickSocketPath(storage, error);
    if (socket.empty()) return false;
    d.picks = PickServer::listen(socket, d.pressHotKey, error);
    return d.picks != nullptr;
}

}  // namespace

input::DeliveryHandle openDesktopDelivery(const std::filesystem::path& storage) {
    input::DeliveryHandle typing;
    auto d = std::make_shared<SessionDelivery>();
    std::string waylandWhy;
    if (!openOnWayland(*d, &typing.route, &waylandWhy) &&
        !openOnX11(*d, waylandWhy, &typing.route, &typing.error))
        return typing;  // no delivery, the error set
    d->delivery = std::make_unique<input::KeystrokeDelivery>(*d->keyboard, d->clipboard.get());
    std::string why;
    if (!listenForPicks(*d, storage, &why)) typing.route += "；korvel --pick 不可用：" + why;
    typing.delivery = std::shared_ptr<input::KeystrokeDelivery>(d, d->delivery.get());
    typing.ownClipboard = d->clipboard != nullptr;
    return typing;
}

}  // namespace korvel::platform
