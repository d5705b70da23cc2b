#pragma once
// KWin's list of application windows (org_kde_plasma_window_management):
// which one is active.
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>

#include "platform/wayland/ActiveWindow.h"
#include "platform/wayland/WaylandSession.h"

struct org_kde_plasma_window_management;
struct org_kde_plasma_window;

namespace korvel::platform {

class PlasmaWindows : public ActiveWindow {
public:
    // Null when the compositor does not offer the list. Bind before the session starts.
    static std::unique_ptr<PlasmaWindows> bind(WaylandSession& session);
    ~PlasmaWindows() override;
    PlasmaWindows(const PlasmaWindows&) = delete;
    PlasmaWindows& operator=(const PlasmaWindows&) = delete;

    input::WindowId active() const override;

private:
    struct Events;
    struct Window {
        input::WindowId id = input::kNoWindow;
        bool active = false;
    };
    PlasmaWindows(WaylandSession& session, org_kde_plasma_window_management* manager);
    // Session thread: follows `handle`, KWin's window `kwinId`.
    void follow(std::uint32_t kwinId, org_kde_plasma_window* handle);

    WaylandSession& session_;
    org_kde_plasma_window_management* manager_;
    mutable std::mutex mutex_;
    std::map<std::uint32_t, org_kde_plasma_window*> followed_;  // KWin's id -> handle
    std::map<org_kde_plasma_window*, Window> windows_;
    input::WindowId nextId_ = 1;
};

}  // namespace korvel::platform
