#include "platform/wayland/WaylandDelivery.h"

#include "platform/wayland/FakeInputKeyboard.h"
#include "platform/wayland/ForeignToplevels.h"
#include "platform/wayland/PlasmaWindows.h"
#include "platform/wayland/PortalKeyboard.h"
#include "platform/wayland/VirtualKeyboard.h"

namespace korvel::platform {

namespace {

// The compositor's window list: wlroots' where there is one, else KWin's.
std::unique_ptr<ActiveWindow> bindWindowList(WaylandSession& session) {
    if (auto wlroots = ForeignToplevels::bind(session)) return wlroots;
    return PlasmaWindows::bind(session);
}

}  // namespace

WaylandBackends openWaylandBackends(const std::filesystem::path& storage, std::string* error) {
    WaylandBackends b;
    std::shared_ptr<WaylandSession> session = WaylandSession::open(error);
    if (!session) return b;
    // The window list sends its first events at once: bound before the thread runs.
    auto toplevels = bindWindowList(*session);
    session->start();
    std::unique_ptr<DataControlClipboard> dataControl =
        DataControlClipboard::create(session, {}, nullptr);
    std::unique_ptr<KeyInjector> keys;
    if (session->global("zwp_virtual_keyboard_manager_v1")) {
        keys = VirtualKeyboard::create(*session, error);
        b.route = "键盘输出经 Wayland 虚拟键盘（wlroots）";
        if (!dataControl) b.route += "；合成器不提供剪贴板控制，粘贴不可用";
    } else if (session->global("org_kde_kwin_fake_input")) {
        keys = session->call(
            [&] { return FakeInputKeyboard::bind(*session, dataControl.get(), error); });
        b.route = "键盘输出经 KDE 模拟输入（KWin fake input）";
        if (!dataControl)
            b.route +=
                "；合成器不提供剪贴板控制，粘贴不可用，键盘布局中没有的字符（如中文）无法输入";
    }
    if (keys) {
        b.clipboard = std::move(dataControl);
    } else {
        // The desktop's portal: the last way, since it asks the user first.
        auto kept = std::make_unique<KeptClipboard>();
        std::string portalWhy;
        keys = session->call([&] {
            return PortalKeyboard::open(*session, *kept, storage / "desktop-portal.token",
                                        &portalWhy);
        });
        if (keys) {
            b.clipboard = std::move(kept);
            b.route =
                "键盘输出经桌面远程控制门户（RemoteDesktop portal），首次输出时桌面会询问是否允许；"
                "键盘布局中没有的字符（如中文）无法输入";
        } else if (error) {
            *error = error->empty() ? portalWhy : *error + "; " + portalWhy;
        }
    }
    if (!keys) {
        b.clipboard.reset();
        b.route.clear();
        return b;
    }
    // The windows that exist now, and the seat's keymap (asked for once the
    // seat said it has a keyboard), are known before anyone asks for them.
    session->call([&] {
        session->roundtrip();
        session->roundtrip();
    });
    if (!toplevels) b.route += "；合成器不告知活动窗口，增强输入不可用";
    b.keyboard = std::make_unique<WaylandKeyboard>(std::move(session), std::move(keys),
                                                   std::move(toplevels));
    return b;
}

}  // namespace korvel::platform
