#include "platform/wayland/PortalBus.h"

#include <poll.h>
#include <systemd/sd-bus.h>
#include <time.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace korvel::platform {

namespace {

constexpr const char* kRequestInterface = "org.freedesktop.portal.Request";

std::string errorText(int r, const sd_bus_error* e) {
    if (e && sd_bus_error_is_set(e)) return std::string(e->message ? e->message : e->name);
    return std::strerror(-r);
}

int readOptions(sd_bus_message* m, PortalOptions* out);

// Reads a variant holding an a(sa{sv}) list of shortcuts.
int readShortcuts(sd_bus_message* m, PortalShortcuts* out) {
    int r = sd_bus_message_enter_container(m, 'v', "a(sa{sv})");
    if (r >= 0) r = sd_bus_message_enter_container(m, 'a', "(sa{sv})");
    if (r < 0) return r;
    while ((r = sd_bus_message_enter_container(m, 'r', "sa{sv}")) > 0) {
        const char* id = nullptr;
        PortalOptions properties;
        if ((r = sd_bus_message_read(m, "s", &id)) < 0) return r;
        if ((r = readOptions(m, &properties)) < 0) return r;
        if ((r = sd_bus_message_exit_container(m)) < 0) return r;
        PortalShortcutInfo& shortcut = out->emplace_back();
        shortcut.id = id ? id : "";
        for (const auto& [name, value] : properties)
            if (const auto* s = std::get_if<std::string>(&value)) shortcut.properties[name] = *s;
    }
    if (r < 0) return r;
    if ((r = sd_bus_message_exit_container(m)) < 0) return r;
    return sd_bus_message_exit_container(m);
}

// Reads one a{sv} dictionary, keeping the value types PortalValue holds.
int readOptions(sd_bus_message* m, PortalOptions* out) {
    int r = sd_bus_message_enter_container(m, 'a', "{sv}");
    if (r < 0) return r;
    while ((r = sd_bus_message_enter_container(m, 'e', "sv")) > 0) {
        const char* key = nullptr;
        if ((r = sd_bus_message_read(m, "s", &key)) < 0) return r;
        char type = 0;
        const char* contents = nullptr;
        if ((r = sd_bus_message_peek_type(m, &type, &contents)) < 0) return r;
        const std::string sig = contents ? contents : "";
        if (sig == "s" || sig == "o") {
            const char* s = nullptr;
            r = sd_bus_message_read(m, "v", sig.c_str(), &s);
            if (r >= 0) (*out)[key] = std::string(s ? s : "");
        } else if (sig == "u") {
            std::uint32_t u = 0;
            r = sd_bus_message_read(m, "v", "u", &u);
            if (r >= 0) (*out)[key] = u;
        } else if (sig == "b") {
            int b = 0;
            r = sd_bus_message_read(m, "v", "b", &b);
            if (r >= 0) (*out)[key] = b != 0;
        } else if (sig == "a(sa{sv})") {
            PortalShortcuts shortcuts;
            r = readShortcuts(m, &shortcuts);
            if (r >= 0) (*out)[key] = std::move(shortcuts);
        } else {
            r = sd_bus_message_skip(m, "v");
        }
        if (r < 0) return r;
        if ((r = sd_bus_message_exit_container(m)) < 0) return r;
    }
    if (r < 0) return r;
    return sd_bus_message_exit_container(m);
}

}  // namespace

// A request waiting for its Response signal.
struct PortalBus::Pending {
    PortalBus* bus = nullptr;
    std::function<void(const PortalResponse&)> done;
    sd_bus_slot* match = nullptr;
    sd_bus_slot* call = nullptr;
    bool answered = false;

    void answer(const PortalResponse& response) {
        if (answered) return;
        answered = true;
        done(response);
    }
    ~Pending() {
        sd_bus_slot_unref(match);
        sd_bus_slot_unref(call);
    }
};

std::unique_ptr<PortalBus> PortalBus::open(std::string* error) {
    sd_bus* bus = nullptr;
    const int r = sd_bus_open_user(&bus);
    if (r < 0) {
        if (error) *error = std::string("no session bus: ") + std::strerror(-r);
        return nullptr;
    }
    // A portal that hangs must not hold up the start (or a barcode) for long.
    sd_bus_set_method_call_timeout(bus, 5'000'000);
    std::unique_ptr<PortalBus> portal(new PortalBus(bus));
    const char* unique = nullptr;
    if (sd_bus_get_unique_name(bus, &unique) < 0 || !unique || !portal->inbox_.ok()) {
        if (error) *error = "the session bus gave no name";
        return nullptr;
    }
    // Request paths spell ":1.42" as "1_42".
    portal->sender_ = unique + 1;
    std::replace(portal->sender_.begin(), portal->sender_.end(), '.', '_');
    portal->thread_ = std::thread([p = portal.get()] { p->run(); });
    return portal;
}

PortalBus::PortalBus(sd_bus* bus) : bus_(bus) {}

PortalBus::~PortalBus() {
    if (thread_.joinable()) {
        {
            std::lock_guard lock(mutex_);
            stopping_ = true;
        }
        inbox_.wake();
        thread_.join();
    }
    pending_.clear();
    for (sd_bus_slot* s : slots_) sd_bus_slot_unref(s);
    sd_bus_flush_close_unref(bus_);
}

std::string PortalBus::newToken() { return "korvel" + std::to_string(++tokens_); }

std::string PortalBus::requestPath(const std::string& token) const {
    return std::string(kPortalPath) + "/request/" + sender_ + "/" + token;
}

std::uint32_t PortalBus::uintProperty(const std::string& interface, const std::string& name,
                                      std::uint32_t fallback) {
    sd_bus_error e = SD_BUS_ERROR_NULL;
    std::uint32_t value = 0;
    const int r = sd_bus_get_property_trivial(bus_, kPortal, kPortalPath, interface.c_str(),
                                              name.c_str(), &e, 'u', &value);
    sd_bus_error_free(&e);
    return r < 0 ? fallback : value;
}

std::uint32_t PortalBus::interfaceVersion(const std::string& interface) {
    return uintProperty(interface, "version", 0);
}

int PortalBus::appendOptions(sd_bus_message* m, const PortalOptions& options) {
    int r = sd_bus_message_open_container(m, 'a', "{sv}");
    for (const auto& [key, value] : options) {
        if (r < 0) return r;
        if (std::holds_alternative<std::monostate>(value)) continue;
        if ((r = sd_bus_message_open_container(m, 'e', "sv")) < 0) return r;
        if ((r = sd_bus_message_append(m, "s", key.c_str())) < 0) return r;
        if (const auto* s = std::get_if<std::string>(&value)) {
            r = sd_bus_message_append(m, "v", "s", s->c_str());
        } else if (const auto* u = std::get_if<std::uint32_t>(&value)) {
            r = sd_bus_message_append(m, "v", "u", *u);
        } else if (const auto* b = std::get_if<bool>(&value)) {
            r = sd_bus_message_append(m, "v", "b", *b ? 1 : 0);
        } else {
            r = sd_bus_message_open_container(m, 'v', "a(sa{sv})");
            if (r >= 0) r = appendShortcuts(m, std::get<PortalShortcuts>(value));
            if (r >= 0) r = sd_bus_message_close_container(m);
        }
        if (r < 0) return r;
        r = sd_bus_message_close_container(m);
    }
    if (r < 0) return r;
    return sd_bus_message_close_container(m);
}

int PortalBus::appendShortcuts(sd_bus_message* m, const PortalShortcuts& shortcuts) {
    int r = sd_bus_message_open_container(m, 'a', "(sa{sv})");
    for (const PortalShortcutInfo& shortcut : shortcuts) {
        if (r >= 0) r = sd_bus_message_open_container(m, 'r', "sa{sv}");
        if (r >= 0) r = sd_bus_message_append(m, "s", shortcut.id.c_str());
        if (r >= 0) {
            PortalOptions properties;
            for (const auto& [name, value] : shortcut.properties) properties[name] = value;
            r = appendOptions(m, properties);
        }
        if (r >= 0) r = sd_bus_message_close_container(m);
    }
    if (r < 0) return r;
    return sd_bus_message_close_container(m);
}

void PortalBus::request(const std::string& interface, const std::string& method,
                        const std::vector<std::string>& leading, PortalOptions options,
                        std::function<void(const PortalResponse&)> done) {
    request(
        interface, method,
        [&leading](sd_bus_message* m) {
            int r = 0;
            for (const std::string& arg : leading) {
                r = sd_bus_message_append(m, !arg.empty() && arg[0] == '/' ? "o" : "s",
                                          arg.c_str());
                if (r < 0) break;
            }
            return r;
        },
        std::move(options), std::move(done));
}

void PortalBus::request(const std::string& interface, const std::string& method,
                        const std::function<int(sd_bus_message*)>& leading, PortalOptions options,
                        std::function<void(const PortalResponse&)> done) {
    auto pending = std::make_unique<Pending>();
    Pending* p = pending.get();
    p->bus = this;
    p->done = std::move(done);
    const std::string token = newToken();
    options["handle_token"] = token;

    auto fail = [p](int r, const sd_bus_error* e) {
        PortalResponse failed;
        failed.error = errorText(r, e);
        p->answer(failed);
    };
    // Subscribed before the call, so an answer that comes at once is not missed.
    int r = sd_bus_match_signal(
        bus_, &p->match, kPortal, requestPath(token).c_str(), kRequestInterface, "Response",
        [](sd_bus_message* m, void* data, sd_bus_error*) -> int {
            auto* self = static_cast<Pending*>(data);
            PortalResponse response;
            int r = sd_bus_message_read(m, "u", &response.code);
            if (r >= 0) r = readOptions(m, &response.results);
            if (r < 0) {
                response = {};
                response.error = "the portal's answer cannot be read";
            }
            self->answer(response);
            return 0;
        },
        p);
    if (r < 0) {
        fail(r, nullptr);
        return;
    }
    sd_bus_message* m = nullptr;
    r = sd_bus_message_new_method_call(bus_, &m, kPortal, kPortalPath, interface.c_str(),
                                       method.c_str());
    if (r >= 0) r = leading(m);
    if (r >= 0) r = appendOptions(m, options);
    if (r >= 0)
        r = sd_bus_call_async(
            bus_, &p->call, m,
            [](sd_bus_message* reply, void* data, sd_bus_error*) -> int {
                auto* self = static_cast<Pending*>(data);
                if (const sd_bus_error* e = sd_bus_message_get_error(reply)) {
                    PortalResponse failed;
                    failed.error = errorText(-EIO, e);
                    self->answer(failed);
                }
                return 0;
            },
            p, 0);
    sd_bus_message_unref(m);
    if (r < 0) {
        fail(r, nullptr);
        return;
    }
    pending_.push_back(std::move(pending));
}

bool PortalBus::callNow(const std::string& path, const std::string& interface,
                        const std::string& method,
                        const std::function<int(sd_bus_message*)>& append, std::string* error) {
    sd_bus_message* m = nullptr;
    sd_bus_message* reply = nullptr;
    sd_bus_error e = SD_BUS_ERROR_NULL;
    int r = sd_bus_message_new_method_call(bus_, &m, kPortal, path.c_str(), interface.c_str(),
                                           method.c_str());
    if (r >= 0) r = append(m);
    if (r >= 0) r = sd_bus_call(bus_, m, 0, &e, &reply);
    if (r < 0 && error) *error = errorText(r, &e);
    sd_bus_error_free(&e);
    sd_bus_message_unref(reply);
    sd_bus_message_unref(m);
    return r >= 0;
}

bool PortalBus::subscribe(const std::string& path, const std::string& interface,
                          const std::string& member,
                          std::function<void(sd_bus_message*)> onSignal) {
    handlers_.push_back(
        std::make_unique<std::function<void(sd_bus_message*)>>(std::move(onSignal)));
    sd_bus_slot* slot = nullptr;
    const int r = sd_bus_match_signal(
        bus_, &slot, kPortal, path.empty() ? nullptr : path.c_str(), interface.c_str(),
        member.c_str(),
        [](sd_bus_message* m, void* data, sd_bus_error*) -> int {
            (*static_cast<std::function<void(sd_bus_message*)>*>(data))(m);
            return 0;
        },
        handlers_.back().get());
    if (r < 0) return false;
    slots_.push_back(slot);
    return true;
}

void PortalBus::run() {
    bool broken = false;
    for (;;) {
        {
            std::lock_guard lock(mutex_);
            if (stopping_) break;
        }
        inbox_.runTasks();
        int r = 0;
        while (!broken && (r = sd_bus_process(bus_, nullptr)) > 0) {
        }
        if (r < 0 && !broken) {
            // Nobody will answer what is still asked: say so rather than wait forever.
            broken = true;
            PortalResponse gone;
            gone.error = "the session bus went away";
            // An answer may ask again; what it asks is answered on the next pass.
            auto asked = std::move(pending_);
            pending_.clear();
            for (auto& p : asked) p->answer(gone);
        }
        std::erase_if(pending_, [](const auto& p) { return p->answered; });

        pollfd fds[2] = {{inbox_.wakeFd(), POLLIN, 0}, {-1, 0, 0}};
        int timeout = -1;
        if (!broken) {
            fds[1].fd = sd_bus_get_fd(bus_);
            fds[1].events = static_cast<short>(sd_bus_get_events(bus_));
            std::uint64_t until = 0;
            if (sd_bus_get_timeout(bus_, &until) >= 0 && until != UINT64_MAX) {
                timespec now{};
                clock_gettime(CLOCK_MONOTONIC, &now);
                const std::uint64_t nowUs =
                    std::uint64_t(now.tv_sec) * 1000000u + std::uint64_t(now.tv_nsec) / 1000u;
                timeout = until <= nowUs
                              ? 0
                              : int(std::min<std::uint64_t>((until - nowUs) / 1000 + 1, 60000));
            }
        }
        ::poll(fds, broken ? 1 : 2, timeout);
    }
}

}  // namespace korvel::platform
