#include "app/cli/ServiceChoice.h"

namespace korvel::app {

ServiceChoice chooseService(const std::string& serviceUrl) {
    ServiceChoice choice;
    std::optional<announce::ServiceBase> base = announce::serviceBase(serviceUrl);
    if (!base) {
        choice.warning =
            "--service-url " + serviceUrl + " names no usable host; using the built-in one";
        base = announce::serviceBase("");
    }
    choice.base = *base;
    choice.endpoints = announce::addressEndpoints(choice.base);
    return choice;
}

}  // namespace korvel::app
