#include "wayland/KwinSession.h"

#include <sys/mman.h>
#include <unistd.h>
#include <wayland-client.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <thread>

#include "wayland/ProcessGroup.h"

namespace korvel::testing {

namespace {

using namespace std::chrono_literals;

constexpr const char* kDisplay = "wayland-korvel";

// Starts the desktop in order, each part once the one it needs is up (every
// wait bounded), says "ready" and stays until the group is stopped. With
// SHORTCUTS=portal KWin runs its global shortcuts (kglobalaccel) and the
// desktop portal with its KDE backend comes up; the portals are started here
// rather than by the bus so that their errors land in the log folder.
constexpr const char* kScript = R"sh(
# The program the bus would start for a name.
program() { sed -n 's/^Exec=//p' "/usr/share/dbus-1/services/$1.service"; }
dbus-daemon --session --nofork --nopidfile --address="$DBUS_SESSION_BUS_ADDRESS" \
    > "$LOGS/dbus.log" 2>&1 3>&- &
socket "$XDG_RUNTIME_DIR/bus" || exit 1
if [ "$SHORTCUTS" = portal ]; then shortcuts=; else shortcuts=--no-global-shortcuts; fi
KWIN_WAYLAND_NO_PERMISSION_CHECKS=1 "$KWIN" --virtual --no-lockscreen $shortcuts \
    --width 1024 --height 768 --socket "$DISPLAY_NAME" > "$LOGS/kwin.log" 2>&1 3>&- &
socket "$XDG_RUNTIME_DIR/$DISPLAY_NAME" || exit 1
if [ "$SHORTCUTS" = portal ]; then
    owner org.kde.kglobalaccel || exit 1
    WAYLAND_DISPLAY="$DISPLAY_NAME" QT_QPA_PLATFORM=wayland \
        "$(program org.freedesktop.impl.portal.desktop.kde)" > "$LOGS/portal-kde.log" 2>&1 3>&- &
    owner org.freedesktop.impl.portal.desktop.kde || exit 1
    "$(program org.freedesktop.portal.Desktop)" > "$LOGS/portal.log" 2>&1 3>&- &
    owner org.freedesktop.portal.Desktop || exit 1
fi
echo ready >&3
exec 3>&-
wait
)sh";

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

KwinSession::KwinSession(const std::string& folder, Shortcuts shortcuts)
    : runtime_(folder + "/run"),
      home_(folder + "/home"),
      user_(folder + "/user"),
      logs_(folder + "/logs"),
      bus_("unix:path=" + folder + "/run/bus") {
    for (const auto& f : {runtime_, home_, home_ + "/.config", user_, logs_})
        if (!giveToNobody(f)) return;
    std::filesystem::permissions(runtime_, std::filesystem::perms::owner_all);
    if (!writeLayout("us")) return;
    // copy_file leaves the file capability behind.
    const std::string kwin = home_ + "/kwin_wayland";
    std::error_code ec;
    if (!std::filesystem::copy_file("/usr/bin/kwin_wayland", kwin, ec)) return;
    const std::string script = folder + "/desktop.sh";
    std::ofstream(script) << kScriptHelpers << kScript;
    const bool portal = shortcuts == Shortcuts::ThroughPortal;
    const std::vector<std::string> environment = {
        "XDG_RUNTIME_DIR=" + runtime_, "HOME=" + home_, "XDG_CONFIG_HOME=" + home_ + "/.config",
        "XDG_DATA_HOME=" + home_ + "/.local/share", "XDG_CACHE_HOME=" + home_ + "/.cache",
        "DBUS_SESSION_BUS_ADDRESS=" + bus_,
        // Which portal backend serves: without the portals, none in particular.
        portal ? "XDG_CURRENT_DESKTOP=KDE" : "XDG_CURRENT_DESKTOP", "LOGS=" + logs_, "KWIN=" + kwin,
        std::string("DISPLAY_NAME=") + kDisplay,
        std::string("SHORTCUTS=") + (portal ? "portal" : "none"),
        "WAYLAND_DISPLAY",  // no name: unset
        "DISPLAY", "QT_QPA_PLATFORM", "XDG_SESSION_TYPE"};
    // In a session of its own, the script leads a process group that every
    // program of the desktop joins, the ones the bus starts included.
    auto argv = nobodyIfRoot();
    for (const char* a : {"setsid", "sh"}) argv.push_back(a);
    argv.push_back(script);
    desktop_ = std::make_unique<ChildProcess>(argv, environment);
    if (desktop_->readLine(120s) == "ready") display_ = kDisplay;
}

KwinSession::~KwinSession() {
    if (desktop_) stopProcessGroup(*desktop_);
}

std::vector<std::string> KwinSession::env() const {
    return {"XDG_RUNTIME_DIR=" + runtime_,
            "WAYLAND_DISPLAY=" + display_,
            "DBUS_SESSION_BUS_ADDRESS=" + bus_,
            "DISPLAY=",
            "QT_QPA_PLATFORM=wayland",
            "GDK_BACKEND=wayland",
            "GSK_RENDERER=cairo"};
}

std::string KwinSession::onTheBus(const std::string& command) const {
    std::string line = "DBUS_SESSION_BUS_ADDRESS='" + bus_ + "' ";
    for (const auto& a : nobodyIfRoot()) line += a + " ";
    return line + command;
}

bool KwinSession::waitForShortcut(int qtKey, const std::string& component,
                                  const std::string& action, int seconds) const {
    // kglobalaccel answers with the action's ids: component, action, and their names.
    const std::string command = onTheBus(
        "timeout 10 gdbus call --session --dest org.kde.kglobalaccel --object-path "
        "/kglobalaccel --method org.kde.KGlobalAccel.action " +
        std::to_string(qtKey) + " 2>&1");
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    do {
        std::string answer;
        if (FILE* out = ::popen(command.c_str(), "r")) {
            char chunk[256];
            while (std::fgets(chunk, sizeof chunk, out)) answer += chunk;
            ::pclose(out);
        }
        if (answer.find("['" + component + "', '" + action + "', ") != std::string::npos)
            return true;
        std::this_thread::sleep_for(100ms);
    } while (std::chrono::steady_clock::now() < end);
    return false;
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
    const std::string command = onTheBus(
        "timeout 10 dbus-send --session --type=signal /Layouts org.kde.keyboard.reloadConfig");
    if (std::system(command.c_str()) != 0) return false;
    // KWin takes the signal in its own time: done once keyboards get the new keymap.
    for (int i = 0; i < 200; ++i) {
        if (seatKeymap(runtime_ + "/" + display_) != before) return true;
        std::this_thread::sleep_for(50ms);
    }
    return false;
}

}  // namespace korvel::testing
