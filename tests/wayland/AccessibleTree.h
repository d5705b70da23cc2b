#pragma once
// The accessibility tree of a desktop's programs (AT-SPI over D-Bus), enough
// to find a button of another program's window and press it the way a screen
// reader does: without a pointer, a keyboard focus or a screenshot.
#include <systemd/sd-bus.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

namespace korvel::testing {

// One object of the tree: the bus name of its program and its path.
struct Accessible {
    std::string name;
    std::string path;
};

class AccessibleTree {
public:
    // Asks the session bus `sessionBus` (an address) where the accessibility
    // bus is, starting it if needed, and connects to it.
    explicit AccessibleTree(const std::string& sessionBus);
    ~AccessibleTree();
    AccessibleTree(const AccessibleTree&) = delete;
    AccessibleTree& operator=(const AccessibleTree&) = delete;

    bool ok() const { return bus_ != nullptr; }
    // The first object (depth first) of the program named `program` with this
    // role name ("switch", "button"...) whose name ends with `name`.
    std::optional<Accessible> find(const std::string& program, const std::string& role,
                                   const std::string& name);
    // Its AT-SPI state bits (64 of them, empty when it is gone).
    std::optional<uint64_t> state(const Accessible& a);
    // Runs its first action (a button's "Click", a switch's "Toggle").
    bool act(const Accessible& a);

private:
    std::vector<Accessible> children(const Accessible& a);
    std::string text(const Accessible& a, const char* member, bool property);
    std::optional<Accessible> search(const Accessible& a, const std::string& role,
                                     const std::string& name, int depth);

    sd_bus* bus_ = nullptr;
};

// A client connection to the message bus at `address` (null on failure).
sd_bus* connectToBus(const std::string& address);

// AT-SPI state bits.
constexpr uint64_t kStateChecked = uint64_t{1} << 4;
constexpr uint64_t kStateSensitive = uint64_t{1} << 24;

}  // namespace korvel::testing
