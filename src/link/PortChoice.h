#pragma once
// Picks the listening port by trying to bind, from the wanted port upwards.
#include <functional>
#include <string>

namespace korvel::link {

enum class BindOutcome { Bound, InUse, NeedsPrivilege, Failed };

struct PortChoice {
    bool bound = false;
    int port = 0;         // the bound port, or the last port tried
    std::string failure;  // why nothing could be bound (UTF-8, for the status text)
};

// A one-digit wanted port becomes 111. A port in use moves to the next one; a
// port refused for lack of privilege moves to port + 10000. Any other failure,
// or running past 65535, ends the search unbound. `tryBind` binds and listens
// on the port and tells how it went; `failureText` gives its last error text.
PortChoice choosePort(int wanted, const std::function<BindOutcome(int port)>& tryBind,
                      const std::function<std::string()>& failureText = {});

}  // namespace korvel::link
