#pragma once
// A private KWin (`kwin_wayland --virtual`, no X server) with a session bus
// of its own. KWin offers fake input and its window list only to programs a
// .desktop entry names; the test runs a copy of the binary (which drops the
// file capability KWin refuses to run under a changed user with) with
// KWIN_WAYLAND_NO_PERMISSION_CHECKS, and its clients as the same user.
//
// With the desktop's shortcuts, KWin runs its global shortcut service
// (kglobalaccel, inside KWin) and the bus has the desktop portal with its KDE
// backend, whose GlobalShortcuts binds keys there. Every program of the
// desktop, those the bus starts included, runs in one process group, so
// nothing outlives the session.
#include <memory>

#include "wayland/Compositor.h"
#include "x11/ChildProcess.h"

namespace korvel::testing {

class KwinSession : public Compositor {
public:
    enum class Shortcuts { None, ThroughPortal };

    explicit KwinSession(const std::string& folder, Shortcuts shortcuts = Shortcuts::None);
    ~KwinSession() override;

    bool ok() const override { return !display_.empty(); }
    std::vector<std::string> env() const override;
    std::vector<std::string> asUser() const override { return nobodyIfRoot(); }
    std::string userFolder() const override { return user_; }
    bool switchLayout(const std::string& layout) override;

    // Waits up to `seconds` until the key `qtKey` (a Qt::Key value) is the
    // global shortcut of the action `action` of `component`.
    bool waitForShortcut(int qtKey, const std::string& component, const std::string& action,
                         int seconds) const;
    // The standard error of the desktop's programs, for failure messages.
    std::string logs() const { return readLogs(logs_); }

private:
    bool writeLayout(const std::string& layout) const;
    // A shell command that runs `command` as the desktop's user on its bus.
    std::string onTheBus(const std::string& command) const;

    std::string runtime_;
    std::string home_;
    std::string user_;
    std::string logs_;
    std::string bus_;
    std::string display_;
    std::unique_ptr<ChildProcess> desktop_;
};

}  // namespace korvel::testing
