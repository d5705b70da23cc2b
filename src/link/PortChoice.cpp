#include "link/PortChoice.h"

namespace korvel::link {

PortChoice choosePort(int wanted, const std::function<BindOutcome(int)>& tryBind,
                      const std::function<std::string()>& failureText) {
    PortChoice c;
    int port = std::to_string(wanted).size() < 2 ? 111 : wanted;
    c.port = port;  // named in the failure when the search cannot even start
    while (port >= 1 && port <= 65535) {
        c.port = port;
        switch (tryBind(port)) {
            case BindOutcome::Bound:
                c.bound = true;
                return c;
            case BindOutcome::InUse:
                ++port;
                break;
            case BindOutcome::NeedsPrivilege:
                port += 10000;
                break;
            case BindOutcome::Failed:
                c.failure = failureText ? failureText() : std::string("bind failed");
                return c;
        }
    }
    c.failure = "no free port from " + std::to_string(wanted) + " up to 65535";
    return c;
}

}  // namespace korvel::link
