#include "platform/wayland/WaylandDelivery.h"

namespace korvel::platform {

WaylandBackends openWaylandBackends(std::string* error) {
    WaylandBackends b;
    std::shared_ptr<WaylandSession> session = WaylandSession::open(error);
    if (!session) return b;
    // The window list sends its first events at once: bound before the thread runs.
    auto toplevels = ForeignToplevels::bind(*session);
    session->start();
    auto keyboard = VirtualKeyboard::create(*session, error);
    if (!keyboard) return b;
    b.clipboard = DataControlClipboard::create(session, {}, nullptr);
    // The windows that exist now are known before anyone asks for the active one.
    session->call([&] { session->roundtrip(); });
    b.route = "键盘输出经 Wayland 虚拟键盘（wlroots）";
    if (!b.clipboard) b.route += "；合成器不提供剪贴板控制，粘贴不可用";
    if (!toplevels) b.route += "；合成器不告知活动窗口，增强输入不可用";
    b.keyboard = std::make_unique<WaylandKeyboard>(std::move(session), std::move(keyboard),
                                                   std::move(toplevels));
    return b;
}

}  // namespace korvel::platform
