#pragma once
// The hot key through the desktop's GlobalShortcuts portal (KDE Plasma 5.27+,
// GNOME 48+, Hyprland): the desktop owns the key and tells us when the user
// pressed it; the user may move it to another key in the desktop's settings.
// The shortcut is asked for in the background, so a desktop that asks its
// user first does not hold up the start.
#include <functional>
#include <memory>
#include <string>

#include "platform/wayland/PortalBus.h"

namespace korvel::platform {

class PortalShortcut {
public:
    // Null with `error` set when no portal offers global shortcuts. `press`
    // runs on the bus thread at each press of the key.
    static std::unique_ptr<PortalShortcut> bind(std::function<void()> press, std::string* error);
    ~PortalShortcut();
    PortalShortcut(const PortalShortcut&) = delete;
    PortalShortcut& operator=(const PortalShortcut&) = delete;

    // What the desktop said about the shortcut so far (UTF-8): empty while it
    // is being asked for, "bound" once it is, else why not.
    std::string state();

    static constexpr const char* kShortcutId = "pick";
    // Our shortcut session's token: the name KDE files the shortcut under.
    static constexpr const char* kSessionToken = "korvel";

private:
    PortalShortcut(std::unique_ptr<PortalBus> bus, std::function<void()> press);
    void createSession();
    void bindShortcut();

    std::unique_ptr<PortalBus> bus_;
    std::function<void()> press_;
    std::string session_;  // bus thread only
    std::string state_;    // bus thread only
};

}  // namespace korvel::platform
