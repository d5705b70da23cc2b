#include "platform/wayland/WaylandSession.h"

#include <poll.h>
#include <wayland-client.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <cstring>

namespace korvel::platform {

struct RegistryEvents {
    static void global(void* data, wl_registry*, std::uint32_t name, const char* interface,
                       std::uint32_t version) {
        static_cast<WaylandSession*>(data)->globals_.push_back({interface, {name, version}});
    }
    static void globalRemove(void* data, wl_registry*, std::uint32_t name) {
        auto& globals = static_cast<WaylandSession*>(data)->globals_;
        std::erase_if(globals, [name](const auto& g) { return g.second.name == name; });
    }
    static constexpr wl_registry_listener listener{global, globalRemove};
};

std::unique_ptr<WaylandSession> WaylandSession::open(std::string* error) {
    const char* name = std::getenv("WAYLAND_DISPLAY");
    if (!name || !*name) {
        if (error) *error = "no Wayland compositor (WAYLAND_DISPLAY is not set)";
        return nullptr;
    }
    wl_display* display = wl_display_connect(nullptr);
    if (!display) {
        if (error) *error = std::string("cannot connect to the Wayland compositor ") + name;
        return nullptr;
    }
    std::unique_ptr<WaylandSession> session(new WaylandSession(display));
    session->registry_ = wl_display_get_registry(display);
    wl_registry_add_listener(session->registry_, &RegistryEvents::listener, session.get());
    if (wl_display_roundtrip(display) < 0 || !session->inbox_.ok()) {
        if (error) *error = std::string("the Wayland compositor ") + name + " did not answer";
        return nullptr;
    }
    return session;
}

WaylandSession::WaylandSession(wl_display* display) : display_(display) {}

WaylandSession::~WaylandSession() {
    if (thread_.joinable()) {
        {
            std::lock_guard lock(mutex_);
            stopping_ = true;
        }
        inbox_.wake();
        thread_.join();
    }
    inbox_.runTasks();  // nobody may be left waiting
    if (registry_) wl_registry_destroy(registry_);
    wl_display_disconnect(display_);
}

WaylandGlobal WaylandSession::global(const std::string& interfaceName) const {
    for (const auto& [name, g] : globals_)
        if (name == interfaceName) return g;
    return {};
}

void* WaylandSession::bind(const std::string& interfaceName, const void* interface,
                           std::uint32_t maxVersion) const {
    const WaylandGlobal g = global(interfaceName);
    if (!g) return nullptr;
    return wl_registry_bind(registry_, g.name, static_cast<const wl_interface*>(interface),
                            std::min(g.version, maxVersion));
}

void WaylandSession::start() {
    thread_ = std::thread([this] { run(); });
}

bool WaylandSession::roundtrip() {
    if (wl_display_roundtrip(display_) < 0) {
        std::lock_guard lock(mutex_);
        broken_ = true;
    }
    return alive();
}

bool WaylandSession::alive() const {
    std::lock_guard lock(mutex_);
    return !broken_;
}

void WaylandSession::run() {
    // A program that closes the pipe we serve the clipboard on must not end us.
    sigset_t pipeSignal;
    sigemptyset(&pipeSignal);
    sigaddset(&pipeSignal, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &pipeSignal, nullptr);

    const int fd = wl_display_get_fd(display_);
    bool broken = false;
    for (;;) {
        {
            std::lock_guard lock(mutex_);
            if (stopping_) break;
        }
        inbox_.runTasks();
        if (broken) {
            // Tasks still get answered (with failures); events no longer come.
            pollfd wake{inbox_.wakeFd(), POLLIN, 0};
            ::poll(&wake, 1, -1);
            continue;
        }
        while (wl_display_prepare_read(display_) != 0) wl_display_dispatch_pending(display_);
        wl_display_flush(display_);
        pollfd fds[2] = {{fd, POLLIN, 0}, {inbox_.wakeFd(), POLLIN, 0}};
        if (::poll(fds, 2, -1) < 0) {
            wl_display_cancel_read(display_);
            continue;
        }
        if (fds[0].revents & (POLLIN | POLLERR | POLLHUP)) {
            if (wl_display_read_events(display_) < 0) broken = true;
        } else {
            wl_display_cancel_read(display_);
        }
        if (!broken && wl_display_dispatch_pending(display_) < 0) broken = true;
        if (broken) {
            std::lock_guard lock(mutex_);
            broken_ = true;
        }
    }
}

}  // namespace korvel::platform
