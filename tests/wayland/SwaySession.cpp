#include "wayland/SwaySession.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <optional>
#include <thread>

namespace korvel::testing {

namespace {

using namespace std::chrono_literals;

std::string quoted(const std::string& s) {
    std::string q = "'";
    for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return q + "'";
}

}  // namespace

SwaySession::SwaySession(const std::string& folder) : folder_(folder), runtime_(folder + "/run") {
    std::filesystem::create_directories(runtime_);
    const std::string config = folder + "/sway.config";
    std::ofstream(config) << "xwayland disable\noutput HEADLESS-1 resolution 1024x768\n";
    std::vector<std::string> argv;
    if (::geteuid() == 0) {
        const passwd* nobody = ::getpwnam("nobody");
        if (!nobody) return;
        if (::chown(runtime_.c_str(), nobody->pw_uid, nobody->pw_gid) != 0) return;
        argv = {"setpriv", "--reuid=" + std::to_string(nobody->pw_uid),
                "--regid=" + std::to_string(nobody->pw_gid), "--clear-groups"};
    }
    ::chmod(runtime_.c_str(), 0700);
    for (const char* a : {"sway", "-c"}) argv.push_back(a);
    argv.push_back(config);
    sway_ = std::make_unique<ChildProcess>(
        argv, std::vector<std::string>{
                  "XDG_RUNTIME_DIR=" + runtime_, "HOME=" + runtime_, "WLR_BACKENDS=headless",
                  "WLR_LIBINPUT_NO_DEVICES=1", "WLR_RENDERER=pixman",
                  "WAYLAND_DISPLAY=", "DISPLAY=", "SWAYSOCK"});  // no name: unset
    for (int i = 0; i < 200 && (display_.empty() || ipc_.empty()); ++i) {
        std::this_thread::sleep_for(50ms);
        std::error_code ec;
        for (const auto& e : std::filesystem::directory_iterator(runtime_, ec)) {
            const std::string name = e.path().filename().string();
            if (name.rfind("wayland-", 0) == 0 && name.find('.') == std::string::npos)
                display_ = name;
            if (name.rfind("sway-ipc.", 0) == 0) ipc_ = e.path().string();
        }
    }
    if (ipc_.empty()) display_.clear();
}

SwaySession::~SwaySession() = default;

std::vector<std::string> SwaySession::env() const {
    return {"XDG_RUNTIME_DIR=" + runtime_,
            "WAYLAND_DISPLAY=" + display_,
            "SWAYSOCK=" + ipc_,
            "DISPLAY=",
            "QT_QPA_PLATFORM=wayland",
            "GDK_BACKEND=wayland",
            "GSK_RENDERER=cairo"};
}

std::optional<std::string> SwaySession::swaymsg(const std::string& arguments) const {
    const std::string out = runtime_ + "/swaymsg.out";
    const std::string command = "SWAYSOCK=" + quoted(ipc_) + " timeout 10 swaymsg " + arguments +
                                " > " + quoted(out) + " 2>&1";
    if (std::system(command.c_str()) != 0) return std::nullopt;
    std::ifstream in(out);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

bool SwaySession::switchLayout(const std::string& layout) {
    return swaymsg("input type:keyboard xkb_layout " + quoted(layout)).has_value();
}

}  // namespace korvel::testing
