#pragma once
// One connection to the Wayland compositor and the thread that owns it: the
// thread reads and handles the connection's events and runs the tasks other
// threads hand it, so every protocol object is only touched there (a proxy
// made elsewhere could get its first event before its listener is set).
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/threads/TaskInbox.h"

struct wl_display;
struct wl_registry;

namespace korvel::platform {

// A global the compositor announced: its name and version.
struct WaylandGlobal {
    std::uint32_t name = 0;
    std::uint32_t version = 0;
    explicit operator bool() const { return name != 0; }
};

class WaylandSession {
public:
    // Connects to $WAYLAND_DISPLAY and reads the compositor's globals. Null
    // with `error` set when there is no compositor. The thread starts with start().
    static std::unique_ptr<WaylandSession> open(std::string* error);
    ~WaylandSession();  // stops the thread, then disconnects
    WaylandSession(const WaylandSession&) = delete;
    WaylandSession& operator=(const WaylandSession&) = delete;

    wl_display* display() const { return display_; }
    wl_registry* registry() const { return registry_; }
    // The global of `interfaceName` (the first one), or an empty one.
    WaylandGlobal global(const std::string& interfaceName) const;
    // Binds a global at most at `maxVersion`; null when it was not announced.
    void* bind(const std::string& interfaceName, const void* interface,
               std::uint32_t maxVersion) const;

    // Begins handling events on the session's thread. Bind everything before:
    // from then on protocol objects belong to that thread.
    void start();

    // Runs `task` on the session's thread and waits for it (at once when
    // called there, or before start()).
    template <typename F>
    auto call(F task) -> decltype(task()) {
        return inbox_.call(thread_, std::move(task));
    }

    // Session thread: waits until the compositor handled every request sent
    // so far, handling the events that came before. False when the
    // connection broke.
    bool roundtrip();
    // True while the connection works.
    bool alive() const;

private:
    WaylandSession(wl_display* display);
    void run();

    wl_display* display_;
    wl_registry* registry_ = nullptr;
    std::vector<std::pair<std::string, WaylandGlobal>> globals_;
    TaskInbox inbox_;
    mutable std::mutex mutex_;
    bool stopping_ = false;
    bool broken_ = false;
    std::thread thread_;

    friend struct RegistryEvents;
};

}  // namespace korvel::platform
