#include "wayland/KwinSession.h"

#include <sys/mman.h>
#include <unistd.h>
#include <wayland-client.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <thread>

namespace korvel::testing {

namespace {

using namespace std::chrono_literals;

// The keymap KWin gives a new keyboard of the seat now (empty when none came).
std::string seatKeymap(const std::string& socket) {
    struct Probe {
        wl_keyboard* keyboard = nullptr;
        std::string keymap;
    } probe;
    static constexpr wl_keyboard_listener keyboardEvents{
        [](void* data, wl_keyboard*, uint32_t, int32_t fd, uint32_t size) {
            void* p = ::mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, 0);
            if (p != MAP_FAILED) {
                static_cast<Probe*>(data)->keymap.assign(static_cast<const char*>(p),
                                                         ::strnlen(static_cast<char*>(p), size));
                ::munmap(p, size);
            }
            ::close(fd);
        },
        [](void*, wl_keyboard*, uint32_t, wl_surface*, wl_array*) {},
        [](void*, wl_keyboard*, uint32_t, wl_surface*) {},
        [](void*, wl_keyboard*, uint32_t, uint32_t, uint32_t, uint32_t) {},
        [](void*, wl_keyboard*, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t) {},
        [](void*, wl_keyboard*, int32_t, int32_t) {}};
    static constexpr wl_registry_listener registryEvents{
        [](void* data, wl_registry* registry, uint32_t name, const char* interface, uint32_t) {
            if (std::strcmp(interface, "wl_seat") != 0) return;
            auto* seat =
                static_cast<wl_seat*>(wl_registry_bind(registry, name, &wl_seat_interface, 1));
            auto* p = static_cast<Probe*>(data);
            p->keyboard = wl_seat_get_keyboard(seat);
            wl_keyboard_add_listener(p->keyboard, &keyboardEvents, data);
        },
        [](void*, wl_registry*, uint32_t) {}};
    wl_display* display = wl_display_connect(socket.c_str());
    if (!display) return {};
    wl_registry* registry = wl_display_get_registry(display);
    wl_registry_add_listener(registry, &registryEvents, &probe);
    for (int i = 0; i < 3; ++i) wl_display_roundtrip(display);
    wl_display_disconnect(display);
    return probe.keymap;
}

}  // namespace

KwinSession::KwinSession(const std::string& folder)
    : runtime_(folder + "/run"),
      home_(folder + "/home"),
      user_(folder + "/user"),
      bus_("unix:path=" + folder + "/run/bus") {
    for (const auto& f : {runtime_, home_, home_ + "/.config", user_})
        if (!giveToNobody(f)) return;
    std::filesystem::permissions(runtime_, std::filesystem::perms::owner_all);
    if (!writeLayout("us")) return;
    // copy_file leaves the file capability behind.
    const std::string kwin = home_ + "/kwin_wayland";
    std::error_code ec;
    if (!std::filesystem::copy_file("/usr/bin/kwin_wayland", kwin, ec)) return;
    const std::vector<std::string> environment = {"XDG_RUNTIME_DIR=" + runtime_,
                                                  "HOME=" + home_,
                                                  "XDG_CONFIG_HOME=" + home_ + "/.config",
                                                  "DBUS_SESSION_BUS_ADDRESS=" + bus_,
                                                  "KWIN_WAYLAND_NO_PERMISSION_CHECKS=1",
                                                  "WAYLAND_DISPLAY",  // no name: unset
                                                  "DISPLAY",
                                                  "QT_QPA_PLATFORM",
                                                  "XDG_SESSION_TYPE"};
    auto argv = nobodyIfRoot();
    for (const char* a : {"dbus-daemon", "--session", "--nofork", "--nopidfile"}) argv.push_back(a);
    argv.push_back("--address=" + bus_);
    dbus_ = std::make_unique<ChildProcess>(argv, environment);
    for (int i = 0; i < 100 && !std::filesystem::exists(runtime_ + "/bus"); ++i)
        std::this_thread::sleep_for(50ms);
    argv = nobodyIfRoot();
    for (const char* a : {"--virtual", "--no-lockscreen", "--no-global-shortcuts", "--width",
                          "1024", "--height", "768", "--socket", "wayland-korvel"})
        argv.push_back(a);
    argv.insert(argv.begin() + static_cast<long>(nobodyIfRoot().size()), kwin);
    kwin_ = std::make_unique<ChildProcess>(argv, environment);
    for (int i = 0; i < 300 && display_.empty(); ++i) {
        std::this_thread::sleep_for(50ms);
        if (std::filesystem::exists(runtime_ + "/wayland-korvel.lock") &&
            std::filesystem::exists(runtime_ + "/wayland-korvel"))
            display_ = "wayland-korvel";
    }
}

KwinSession::~KwinSession() {
    kwin_.reset();
    dbus_.reset();
}

std::vector<std::string> KwinSession::env() const {
    return {"XDG_RUNTIME_DIR=" + runtime_, "WAYLAND_DISPLAY=" + display_, "DISPLAY=",
            "QT_QPA_PLATFORM=wayland",     "GDK_BACKEND=wayland",         "GSK_RENDERER=cairo"};
}

bool KwinSession::writeLayout(const std::string& layout) const {
    std::ofstream out(home_ + "/.config/kxkbrc", std::ios::trunc);
    out << "[Layout]\nUse=true\nLayoutList=" << layout << "\n";
    return static_cast<bool>(out);
}

bool KwinSession::switchLayout(const std::string& layout) {
    const std::string before = seatKeymap(runtime_ + "/" + display_);
    if (before.empty() || !writeLayout(layout)) return false;
    // What the desktop's keyboard settings send after saving them.
    std::string command = "DBUS_SESSION_BUS_ADDRESS='" + bus_ + "' ";
    for (const auto& a : nobodyIfRoot()) command += a + " ";
    command +=
        "timeout 10 dbus-send --session --type=signal /Layouts org.kde.keyboard.reloadConfig";
    if (std::system(command.c_str()) != 0) return false;
    // KWin takes the signal in its own time: done once keyboards get the new keymap.
    for (int i = 0; i < 200; ++i) {
        if (seatKeymap(runtime_ + "/" + display_) != before) return true;
        std::this_thread::sleep_for(50ms);
    }
    return false;
}

}  // namespace korvel::testing
