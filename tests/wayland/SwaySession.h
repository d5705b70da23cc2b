#pragma once
// A private headless sway (no X server, no Xwayland) for one test, run as an
// unprivileged user when the test runs as root (sway refuses root), with a
// runtime folder of its own.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "x11/ChildProcess.h"

namespace korvel::testing {

class SwaySession {
public:
    explicit SwaySession(const std::string& folder);
    ~SwaySession();

    bool ok() const { return !display_.empty(); }
    const std::string& runtimeFolder() const { return runtime_; }
    // The environment of a Wayland client of this sway (and of nothing else).
    std::vector<std::string> env() const;
    // Runs swaymsg with `arguments`; its standard output, nullopt when it failed.
    std::optional<std::string> swaymsg(const std::string& arguments) const;
    // Waits (bounded) until the window of `appId` has the focus.
    bool waitFocused(const std::string& appId) const;

private:
    std::string runtime_;
    std::string display_;
    std::string ipc_;
    std::unique_ptr<ChildProcess> sway_;
};

// The file's lines once it holds `count` of them (or `seconds` passed).
std::vector<std::string> waitLines(const std::string& file, size_t count, int seconds);

}  // namespace korvel::testing
