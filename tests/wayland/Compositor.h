#pragma once
// A private headless Wayland compositor for one test (sway or KWin), run as
// an unprivileged user when the test runs as root, with a runtime folder of
// its own.
#include <string>
#include <vector>

namespace korvel::testing {

class Compositor {
public:
    virtual ~Compositor() = default;

    virtual bool ok() const = 0;
    // The environment of a Wayland client of this compositor (and of nothing else).
    virtual std::vector<std::string> env() const = 0;
    // What runs a program as the user the compositor runs as (empty: as we are).
    // Some compositors offer their restricted protocols only to that user.
    virtual std::vector<std::string> asUser() const = 0;
    // A folder that user may write to.
    virtual std::string userFolder() const = 0;
    // Makes `layout` (an XKB layout name) the only keyboard layout.
    virtual bool switchLayout(const std::string& layout) = 0;
};

// setpriv's arguments that run a program as "nobody" when we are root, else none.
std::vector<std::string> nobodyIfRoot();
// Gives `path` (a folder made if missing) to "nobody" when we are root.
bool giveToNobody(const std::string& path);

// The files of a log folder, each after its name, for failure messages.
std::string readLogs(const std::string& folder);

// The file's lines once it holds `count` of them (or `seconds` passed).
std::vector<std::string> waitLines(const std::string& file, size_t count, int seconds);

}  // namespace korvel::testing
