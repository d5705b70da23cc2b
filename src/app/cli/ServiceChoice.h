#pragma once
// The product web service a run speaks to: the built-in host, or the one
// `--service-url` names when it names a usable one.
#include <optional>
#include <string>

#include "announce/ServiceAddress.h"

namespace korvel::app {

struct ServiceChoice {
    announce::ServiceBase base;
    announce::AddressEndpoints endpoints;
    // Set when `--service-url` named no usable host and the built-in one is used.
    std::optional<std::string> warning;
};

ServiceChoice chooseService(const std::string& serviceUrl);

}  // namespace korvel::app
