#pragma once
// The compositor's list of application windows (wlroots foreign toplevel):
// which one is active. Wayland tells no client which window is under the
// pointer or has the focus otherwise; keys go to the active one.
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>

#include "platform/wayland/ActiveWindow.h"
#include "platform/wayland/WaylandSession.h"

struct zwlr_foreign_toplevel_manager_v1;
struct zwlr_foreign_toplevel_handle_v1;

namespace korvel::platform {

class ForeignToplevels : public ActiveWindow {
public:
    // Null when the compositor does not offer the list. Bind before the session starts.
    static std::unique_ptr<ForeignToplevels> bind(WaylandSession& session);
    ~ForeignToplevels() override;
    ForeignToplevels(const ForeignToplevels&) = delete;
    ForeignToplevels& operator=(const ForeignToplevels&) = delete;

    input::WindowId active() const override;

private:
    struct Events;
    struct Window {
        input::WindowId id = input::kNoWindow;
        bool activated = false;  // as of the last "done"
        bool pending = false;    // as of the last "state"
    };
    ForeignToplevels(WaylandSession& session, zwlr_foreign_toplevel_manager_v1* manager);

    WaylandSession& session_;
    zwlr_foreign_toplevel_manager_v1* manager_;
    mutable std::mutex mutex_;
    std::map<zwlr_foreign_toplevel_handle_v1*, Window> windows_;
    input::WindowId nextId_ = 1;
};

}  // namespace korvel::platform
