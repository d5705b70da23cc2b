#include "wayland/MutterSession.h"

#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "wayland/AccessibleTree.h"
#include "wayland/ProcessGroup.h"

namespace korvel::testing {

namespace {

using namespace std::chrono_literals;

constexpr const char* kDisplay = "wayland-korvel";
constexpr uint32_t kShiftL = 0xffe1;

// The standard session bus, which also lets root in: the test may run as
// root while the desktop runs as "nobody".
constexpr const char* kBusConfig = R"(<!DOCTYPE busconfig PUBLIC
 "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <include>/usr/share/dbus-1/session.conf</include>
  <policy context="default"><allow user="root"/></policy>
</busconfig>
)";

// Starts the desktop in order, each part once the one it needs is up (every
// wait bounded), says "ready" and stays until the group is stopped. The
// portals are started here rather than by the bus so that their errors land
// in the log folder. Mutter asks the system bus for the keyboard layout:
// it gets our bus, where a stand-in answers.
constexpr const char* kScript = R"(
dbus-daemon --config-file="$BUS_CONFIG" --nofork --nopidfile \
    --address="$DBUS_SESSION_BUS_ADDRESS" > "$LOGS/dbus.log" 2>&1 3>&- &
socket "$XDG_RUNTIME_DIR/bus" || exit 1
/usr/bin/python3 "$LOCALE1" "$LAYOUT" > "$LOGS/locale1.log" 2>&1 3>&- &
owner org.freedesktop.locale1 || exit 1
DBUS_SYSTEM_BUS_ADDRESS="$DBUS_SESSION_BUS_ADDRESS" \
    mutter --headless --wayland --no-x11 --virtual-monitor 1024x768 \
    --wayland-display "$DISPLAY_NAME" > "$LOGS/mutter.log" 2>&1 3>&- &
socket "$XDG_RUNTIME_DIR/$DISPLAY_NAME" || exit 1
owner org.gnome.Mutter.RemoteDesktop || exit 1
WAYLAND_DISPLAY="$DISPLAY_NAME" /usr/libexec/xdg-desktop-portal-gnome \
    > "$LOGS/portal-gnome.log" 2>&1 3>&- &
owner org.freedesktop.impl.portal.desktop.gnome || exit 1
/usr/libexec/xdg-desktop-portal > "$LOGS/portal.log" 2>&1 3>&- &
owner org.freedesktop.portal.Desktop || exit 1
echo ready >&3
exec 3>&-
wait
)";

}  // namespace

MutterSession::MutterSession(const std::string& folder, const std::string& layout)
    : runtime_(folder + "/run"),
      home_(folder + "/home"),
      user_(folder + "/user"),
      logs_(folder + "/logs"),
      bus_("unix:path=" + folder + "/run/bus") {
    for (const auto& f : {runtime_, home_, user_, logs_})
        if (!giveToNobody(f)) return;
    std::filesystem::permissions(runtime_, std::filesystem::perms::owner_all);
    const std::string config = folder + "/bus.conf";
    const std::string script = folder + "/desktop.sh";
    std::ofstream(config) << kBusConfig;
    std::ofstream(script) << kScriptHelpers << kScript;
    // In a session of its own, the script leads a process group that every
    // program of the desktop joins, the ones the bus starts included.
    auto argv = nobodyIfRoot();
    for (const char* a : {"setsid", "sh"}) argv.push_back(a);
    argv.push_back(script);
    const std::vector<std::string> environment = {
        "XDG_RUNTIME_DIR=" + runtime_, "HOME=" + home_, "XDG_CONFIG_HOME=" + home_ + "/.config",
        "XDG_DATA_HOME=" + home_ + "/.local/share", "XDG_CACHE_HOME=" + home_ + "/.cache",
        "DBUS_SESSION_BUS_ADDRESS=" + bus_, "XDG_CURRENT_DESKTOP=GNOME", "XDG_SESSION_TYPE=wayland",
        // The dialog's texts, which the test looks for, in English.
        "LANG=C.UTF-8", "LC_ALL=C.UTF-8",
        "LANGUAGE",  // no name: unset
        "GDK_BACKEND=wayland", "GSK_RENDERER=cairo", "LOGS=" + logs_, "BUS_CONFIG=" + config,
        "LAYOUT=" + layout, std::string("LOCALE1=") + KORVEL_LOCALE1_STAND_IN,
        std::string("DISPLAY_NAME=") + kDisplay, "WAYLAND_DISPLAY", "DISPLAY", "QT_QPA_PLATFORM"};
    desktop_ = std::make_unique<ChildProcess>(argv, environment);
    if (desktop_->readLine(120s) != "ready") return;
    ready_ = openKeyboard();
}

MutterSession::~MutterSession() {
    if (keyboardBus_) sd_bus_flush_close_unref(keyboardBus_);
    if (desktop_) stopProcessGroup(*desktop_);
}

bool MutterSession::openKeyboard() {
    keyboardBus_ = connectToBus(bus_);
    if (!keyboardBus_) return false;
    sd_bus_error error = SD_BUS_ERROR_NULL;
    sd_bus_message* reply = nullptr;
    const char* path = nullptr;
    bool done =
        sd_bus_call_method(keyboardBus_, "org.gnome.Mutter.RemoteDesktop",
                           "/org/gnome/Mutter/RemoteDesktop", "org.gnome.Mutter.RemoteDesktop",
                           "CreateSession", &error, &reply, "") >= 0 &&
        sd_bus_message_read(reply, "o", &path) >= 0;
    const std::string session = done ? path : "";
    sd_bus_message_unref(reply);
    constexpr const char* kSession = "org.gnome.Mutter.RemoteDesktop.Session";
    // One key makes the keyboard known to every client, as a plugged-in one is.
    done = done &&
           sd_bus_call_method(keyboardBus_, "org.gnome.Mutter.RemoteDesktop", session.c_str(),
                              kSession, "Start", &error, nullptr, "") >= 0 &&
           sd_bus_call_method(keyboardBus_, "org.gnome.Mutter.RemoteDesktop", session.c_str(),
                              kSession, "NotifyKeyboardKeysym", &error, nullptr, "ub", kShiftL,
                              1) >= 0 &&
           sd_bus_call_method(keyboardBus_, "org.gnome.Mutter.RemoteDesktop", session.c_str(),
                              kSession, "NotifyKeyboardKeysym", &error, nullptr, "ub", kShiftL,
                              0) >= 0;
    sd_bus_error_free(&error);
    return done;
}

std::vector<std::string> MutterSession::env() const {
    return {"XDG_RUNTIME_DIR=" + runtime_,
            std::string("WAYLAND_DISPLAY=") + kDisplay,
            "DBUS_SESSION_BUS_ADDRESS=" + bus_,
            "XDG_CURRENT_DESKTOP=GNOME",
            "XDG_SESSION_TYPE=wayland",
            "HOME=" + home_,
            "XDG_CONFIG_HOME=" + home_ + "/.config",
            "XDG_DATA_HOME=" + home_ + "/.local/share",
            "XDG_CACHE_HOME=" + home_ + "/.cache",
            "DISPLAY=",
            "QT_QPA_PLATFORM=wayland",
            "GDK_BACKEND=wayland",
            "GSK_RENDERER=cairo"};
}

bool MutterSession::switchLayout(const std::string&) { return false; }

bool MutterSession::acceptRemoteDesktopDialog(int seconds) {
    return answerRemoteDesktopDialog(true, seconds);
}

bool MutterSession::refuseRemoteDesktopDialog(int seconds) {
    return answerRemoteDesktopDialog(false, seconds);
}

bool MutterSession::answerRemoteDesktopDialog(bool allow, int seconds) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    AccessibleTree tree(bus_);
    if (!tree.ok()) return false;
    constexpr const char* kPortal = "xdg-desktop-portal-gnome";
    const auto waitFor = [&](auto found) {
        while (!found()) {
            if (std::chrono::steady_clock::now() > end) return false;
            std::this_thread::sleep_for(50ms);
        }
        return true;
    };
    // The switch is there once the dialog is complete; "Share" stays greyed
    // out until it is on.
    std::optional<Accessible> allowSwitch;
    if (!waitFor([&] {
            return (allowSwitch = tree.find(kPortal, "switch", "Allow remote interaction"));
        }))
        return false;
    if (allow) {
        const auto state = tree.state(*allowSwitch);
        if (!state || (!(*state & kStateChecked) && !tree.act(*allowSwitch))) return false;
    }
    const char* button = allow ? "Share" : "Cancel";
    std::optional<Accessible> pressed;
    if (!waitFor([&] {
            pressed = tree.find(kPortal, "button", button);
            const auto state = pressed ? tree.state(*pressed) : std::nullopt;
            return state && (*state & kStateSensitive);
        }))
        return false;
    if (!tree.act(*pressed)) return false;
    return waitFor([&] { return !tree.find(kPortal, "button", button); });
}

std::string MutterSession::logs() const { return readLogs(logs_); }

}  // namespace korvel::testing
