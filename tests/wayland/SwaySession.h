#pragma once
// A private headless sway (no X server, no Xwayland) for one test, run as an
// unprivileged user when the test runs as root (sway refuses root), with a
// runtime folder of its own.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "wayland/Compositor.h"
#include "x11/ChildProcess.h"

namespace korvel::testing {

class SwaySession : public Compositor {
public:
    explicit SwaySession(const std::string& folder);
    ~SwaySession() override;

    bool ok() const override { return !display_.empty(); }
    const std::string& runtimeFolder() const { return runtime_; }
    std::vector<std::string> env() const override;
    std::vector<std::string> asUser() const override { return {}; }
    std::string userFolder() const override { return folder_; }
    bool switchLayout(const std::string& layout) override;
    // Runs swaymsg with `arguments`; its standard output, nullopt when it failed.
    std::optional<std::string> swaymsg(const std::string& arguments) const;

private:
    std::string folder_;
    std::string runtime_;
    std::string display_;
    std::string ipc_;
    std::unique_ptr<ChildProcess> sway_;
};

}  // namespace korvel::testing
