#pragma once
// The session bus, as the desktop portals (org.freedesktop.portal.Desktop)
// speak it, and the thread that owns the connection: it handles the bus's
// messages and runs the tasks other threads hand it, so sd-bus (which is not
// thread-safe) is only ever touched there.
//
// A portal answers most calls with a request object and the result comes
// later in its Response signal (perhaps after the user answered a question),
// so `request` subscribes to that signal before the call goes out and hands
// the answer to a callback on the bus thread.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <variant>
#include <vector>

#include "platform/threads/TaskInbox.h"

struct sd_bus;
struct sd_bus_message;
struct sd_bus_slot;

namespace korvel::platform {

// One shortcut of the GlobalShortcuts portal: its id and its properties
// (those with a string value), one element of an a(sa{sv}) list.
struct PortalShortcutInfo {
    std::string id;
    std::map<std::string, std::string> properties;
};
using PortalShortcuts = std::vector<PortalShortcutInfo>;

// One value of an a{sv} dictionary, as far as the portals we call use them.
using PortalValue = std::variant<std::monostate, std::string, std::uint32_t, bool, PortalShortcuts>;
using PortalOptions = std::map<std::string, PortalValue>;

// The value of `key` when it is a T, else null.
template <typename T>
const T* portalValue(const PortalOptions& options, const std::string& key) {
    const auto it = options.find(key);
    return it == options.end() ? nullptr : std::get_if<T>(&it->second);
}

// The answer of a portal request: 0 done, 1 the user cancelled, 2 otherwise
// ended; `results` holds the string, uint32 and boolean results.
struct PortalResponse {
    std::uint32_t code = 2;
    PortalOptions results;
    std::string error;  // set when the call itself failed (the code is then 2)
};

class PortalBus {
public:
    static constexpr const char* kPortal = "org.freedesktop.portal.Desktop";
    static constexpr const char* kPortalPath = "/org/freedesktop/portal/desktop";

    // Connects to the session bus. Null with `error` set when there is none.
    static std::unique_ptr<PortalBus> open(std::string* error);
    ~PortalBus();  // stops the thread, then disconnects
    PortalBus(const PortalBus&) = delete;
    PortalBus& operator=(const PortalBus&) = delete;

    // Runs `task` on the bus thread and waits for it (at once when called there).
    template <typename F>
    auto call(F task) -> decltype(task()) {
        return inbox_.call(thread_, std::move(task));
    }

    // --- bus thread only ---

    // The portal interface's "version" property; 0 when the portal does not offer it.
    std::uint32_t interfaceVersion(const std::string& interface);
    // A uint32 property of the portal interface, or `fallback` where it has none.
    std::uint32_t uintProperty(const std::string& interface, const std::string& name,
                               std::uint32_t fallback);

    // Calls `method` on the portal with `leading` object/string arguments (an
    // object path is written with a leading '/'), then `options` (a
    // handle_token is added) and hands its Response to `done`. A call that
    // fails at once is answered with its error before `request` returns.
    void request(const std::string& interface, const std::string& method,
                 const std::vector<std::string>& leading, PortalOptions options,
                 std::function<void(const PortalResponse&)> done);
    // The same with leading arguments `leading` writes.
    void request(const std::string& interface, const std::string& method,
                 const std::function<int(sd_bus_message*)>& leading, PortalOptions options,
                 std::function<void(const PortalResponse&)> done);

    // Calls a method that answers at once; false with `error` set when it failed.
    // `append` writes the arguments.
    bool callNow(const std::string& path, const std::string& interface, const std::string& method,
                 const std::function<int(sd_bus_message*)>& append, std::string* error);

    // Calls `onSignal` with each `member` signal of `interface` about `path`
    // (from the portal), until the bus closes.
    bool subscribe(const std::string& path, const std::string& interface, const std::string& member,
                   std::function<void(sd_bus_message*)> onSignal);

    // A token not used before on this connection.
    std::string newToken();

    // Writes `options` as an a{sv} dictionary.
    static int appendOptions(sd_bus_message* m, const PortalOptions& options);
    // Writes `shortcuts` as an a(sa{sv}) list.
    static int appendShortcuts(sd_bus_message* m, const PortalShortcuts& shortcuts);

private:
    struct Pending;
    explicit PortalBus(sd_bus* bus);
    void run();
    std::string requestPath(const std::string& token) const;

    sd_bus* bus_;
    std::string sender_;  // our unique name as request paths spell it
    std::uint64_t tokens_ = 0;
    std::vector<std::unique_ptr<Pending>> pending_;  // bus thread only
    std::vector<sd_bus_slot*> slots_;
    std::vector<std::unique_ptr<std::function<void(sd_bus_message*)>>> handlers_;
    TaskInbox inbox_;
    std::mutex mutex_;
    bool stopping_ = false;
    std::thread thread_;
};

}  // namespace korvel::platform
