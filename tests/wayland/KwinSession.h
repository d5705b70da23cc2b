#pragma once
// A private KWin (`kwin_wayland --virtual`, no X server) with a session bus
// of its own. KWin offers fake input and its window list only to programs a
// .desktop entry names; the test runs a copy of the binary (which drops the
// file capability KWin refuses to run under a changed user with) with
// KWIN_WAYLAND_NO_PERMISSION_CHECKS, and its clients as the same user.
#include <memory>

#include "wayland/Compositor.h"
#include "x11/ChildProcess.h"

namespace korvel::testing {

class KwinSession : public Compositor {
public:
    explicit KwinSession(const std::string& folder);
    ~KwinSession() override;

    bool ok() const override { return !display_.empty(); }
    std::vector<std::string> env() const override;
    std::vector<std::string> asUser() const override { return nobodyIfRoot(); }
    std::string userFolder() const override { return user_; }
    bool switchLayout(const std::string& layout) override;

private:
    bool writeLayout(const std::string& layout) const;

    std::string runtime_;
    std::string home_;
    std::string user_;
    std::string bus_;
    std::string display_;
    std::unique_ptr<ChildProcess> dbus_;
    std::unique_ptr<ChildProcess> kwin_;
};

}  // namespace korvel::testing
