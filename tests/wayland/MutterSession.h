#pragma once
// A private GNOME Wayland desktop without GNOME Shell: a headless mutter with
// one virtual monitor, the desktop portal with its GNOME backend (the only
// way a program may type into others there: the RemoteDesktop portal), and a
// session bus of their own, all in one process group so nothing outlives it.
//
// The portal asks the user before a remote desktop session starts; the test
// answers that dialog through the accessibility bus, as a screen reader would.
// A headless mutter has no keyboard: the session keeps one of mutter's own
// virtual keyboards open, as a real desktop has its keyboard, since clients
// only learn of a keyboard with its first key and miss the keys before that.
#include <systemd/sd-bus.h>

#include <memory>

#include "wayland/Compositor.h"
#include "x11/ChildProcess.h"

namespace korvel::testing {

class MutterSession : public Compositor {
public:
    // `layout`: the XKB layout mutter starts with and keeps.
    explicit MutterSession(const std::string& folder, const std::string& layout = "us");
    ~MutterSession() override;

    bool ok() const override { return ready_; }
    std::vector<std::string> env() const override;
    std::vector<std::string> asUser() const override { return nobodyIfRoot(); }
    std::string userFolder() const override { return user_; }
    // Mutter alone keeps the layout it started with (switching input sources
    // is GNOME Shell's part): always false. Start a session per layout instead.
    bool switchLayout(const std::string& layout) override;

    // Waits up to `seconds` for the portal's "Remote desktop" dialog, turns on
    // "Allow remote interaction" and presses "Share", then waits for the
    // dialog to go. False when no dialog came or it could not be answered.
    bool acceptRemoteDesktopDialog(int seconds);
    // The same, pressing "Cancel".
    bool refuseRemoteDesktopDialog(int seconds);
    // The standard error of the desktop's programs, for failure messages.
    std::string logs() const;

private:
    bool answerRemoteDesktopDialog(bool allow, int seconds);
    bool openKeyboard();

    std::string runtime_;
    std::string home_;
    std::string user_;
    std::string logs_;
    std::string bus_;
    bool ready_ = false;
    std::unique_ptr<ChildProcess> desktop_;
    sd_bus* keyboardBus_ = nullptr;
};

}  // namespace korvel::testing
