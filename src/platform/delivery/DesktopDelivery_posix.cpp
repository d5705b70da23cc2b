#include <cstdlib>

#include "platform/delivery/DesktopDelivery.h"
#include "platform/wayland/PickChannel.h"
#include "platform/wayland/PortalShortcut.h"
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
    bool canPick = false;  // the desktop tells which window is active
    // Last: destroyed first, they press the hot key.
    std::unique_ptr<PortalShortcut> shortcut;
    std::unique_ptr<PickServer> picks;
};

// Typing through a Wayland protocol, when this is a Wayland session that offers one.
bool openOnWayland(SessionDelivery& d, const std::filesystem::path& storage, std::string* route,
                   std::string* why) {
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    if (!wayland || !*wayland) return false;
    WaylandBackends backends = openWaylandBackends(storage, why);
    if (!backends.keyboard) return false;
    d.pressHotKey = [keyboard = backends.keyboard.get()] { return keyboard->pressHotKey(); };
    d.canPick = backends.keyboard->knowsActiveWindow();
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

// A key the desktop's GlobalShortcuts portal gives us, where a window can be
// picked at all (it is what the hot key is for).
void bindDesktopShortcut(SessionDelivery& d, std::string* route) {
    if (!d.pressHotKey || !d.canPick) return;
    d.shortcut = PortalShortcut::bind([press = d.pressHotKey] { press(); }, nullptr);
    if (d.shortcut) *route += "；选取窗口的热键由桌面的全局快捷键提供（Home，可在桌面设置中更改）";
}

// Lets `korvel --pick --storage <storage>` press the hot key, where the
// desktop has no hot key for us (and beside the desktop's shortcut).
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
    if (!openOnWayland(*d, storage, &typing.route, &waylandWhy) &&
        !openOnX11(*d, waylandWhy, &typing.route, &typing.error))
        return typing;  // no delivery, the error set
    d->delivery = std::make_unique<input::KeystrokeDelivery>(*d->keyboard, d->clipboard.get());
    bindDesktopShortcut(*d, &typing.route);
    std::string why;
    if (!listenForPicks(*d, storage, &why)) typing.route += "；korvel --pick 不可用：" + why;
    typing.delivery = std::shared_ptr<input::KeystrokeDelivery>(d, d->delivery.get());
    typing.ownClipboard = d->clipboard != nullptr;
    return typing;
}

}  // namespace korvel::platform
