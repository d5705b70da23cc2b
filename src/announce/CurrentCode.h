#pragma once
// The connection code this computer announces, computed on the spot (for
// `korvel qr` without a text).
#include <optional>
#include <string>

#include "announce/ServiceAddress.h"

namespace korvel::announce {

// The payload for `port`: the local addresses and, when `service` is given,
// the public address that the service reports (one lookup, which blocks).
std::string currentConnectionPayload(int port, const std::optional<AddressEndpoints>& service);

}  // namespace korvel::announce
