#include "platform/wayland/PlasmaWindows.h"

#include <korvel-protocols/plasma-window-management-client.h>
#include <wayland-client.h>

namespace korvel::platform {

namespace {

template <typename... Args>
void ignored(void*, org_kde_plasma_window*, Args...) {}

}  // namespace

struct PlasmaWindows::Events {
    static PlasmaWindows* self(void* data) { return static_cast<PlasmaWindows*>(data); }

    static void stateChanged(void* data, org_kde_plasma_window* handle, uint32_t flags) {
        std::lock_guard lock(self(data)->mutex_);
        self(data)->windows_[handle].active = flags & ORG_KDE_PLASMA_WINDOW_MANAGEMENT_STATE_ACTIVE;
    }
    static void unmapped(void* data, org_kde_plasma_window* handle) {
        {
            std::lock_guard lock(self(data)->mutex_);
            self(data)->windows_.erase(handle);
            std::erase_if(self(data)->followed_, [&](const auto& f) { return f.second == handle; });
        }
        org_kde_plasma_window_destroy(handle);
    }
    static constexpr org_kde_plasma_window_listener window{
        ignored<const char*>,  // title_changed
        ignored<const char*>,  // app_id_changed
        stateChanged,          //
        ignored<int32_t>,      // virtual_desktop_changed
        ignored<const char*>,  // themed_icon_name_changed
        unmapped,              //
        ignored<>,             // initial_state
        ignored<org_kde_plasma_window*>,
        ignored<int32_t, int32_t, uint32_t, uint32_t>,  // geometry
        ignored<>,                                      // icon_changed
        ignored<uint32_t>,                              // pid_changed
        ignored<const char*>,                           // virtual_desktop_entered
        ignored<const char*>,                           // virtual_desktop_left
        ignored<const char*, const char*>,              // application_menu
        ignored<const char*>,                           // activity_entered
        ignored<const char*>,                           // activity_left
        ignored<const char*>};                          // resource_name_changed

    static void showDesktopChanged(void*, org_kde_plasma_window_management*, uint32_t) {}
    // Older KWin announces a window by its number, newer ones by number and uuid.
    static void byId(void* data, org_kde_plasma_window_management* manager, uint32_t id) {
        if (wl_proxy_get_version(reinterpret_cast<wl_proxy*>(manager)) >=
            ORG_KDE_PLASMA_WINDOW_MANAGEMENT_WINDOW_WITH_UUID_SINCE_VERSION)
            return;  // followed by its uuid
        if (!self(data)->followed_.count(id))
            self(data)->follow(id, org_kde_plasma_window_management_get_window(manager, id));
    }
    static void stacking(void*, org_kde_plasma_window_management*, wl_array*) {}
    static void stackingUuid(void*, org_kde_plasma_window_management*, const char*) {}
    static void byUuid(void* data, org_kde_plasma_window_management* manager, uint32_t id,
                       const char* uuid) {
        if (!self(data)->followed_.count(id))
            self(data)->follow(id,
                               org_kde_plasma_window_management_get_window_by_uuid(manager, uuid));
    }
    static constexpr org_kde_plasma_window_management_listener manager{
        showDesktopChanged, byId, stacking, stackingUuid, byUuid};
};

std::unique_ptr<PlasmaWindows> PlasmaWindows::bind(WaylandSession& session) {
    auto* manager = static_cast<org_kde_plasma_window_management*>(session.bind(
        "org_kde_plasma_window_management", &org_kde_plasma_window_management_interface,
        ORG_KDE_PLASMA_WINDOW_RESOURCE_NAME_CHANGED_SINCE_VERSION));
    if (!manager) return nullptr;
    std::unique_ptr<PlasmaWindows> made(new PlasmaWindows(session, manager));
    org_kde_plasma_window_management_add_listener(manager, &Events::manager, made.get());
    return made;
}

PlasmaWindows::PlasmaWindows(WaylandSession& session, org_kde_plasma_window_management* manager)
    : session_(session), manager_(manager) {}

PlasmaWindows::~PlasmaWindows() {
    session_.call([this] {
        {
            std::lock_guard lock(mutex_);
            for (auto& [handle, w] : windows_) org_kde_plasma_window_destroy(handle);
            windows_.clear();
            followed_.clear();
        }
        org_kde_plasma_window_management_destroy(manager_);
        session_.roundtrip();
    });
}

void PlasmaWindows::follow(std::uint32_t kwinId, org_kde_plasma_window* handle) {
    {
        std::lock_guard lock(mutex_);
        followed_[kwinId] = handle;
        windows_[handle].id = nextId_++;
    }
    org_kde_plasma_window_add_listener(handle, &Events::window, this);
}

input::WindowId PlasmaWindows::active() const {
    std::lock_guard lock(mutex_);
    for (const auto& [handle, w] : windows_)
        if (w.active) return w.id;
    return input::kNoWindow;
}

}  // namespace korvel::platform
