#include "announce/CurrentCode.h"

#include "announce/ConnectionPayload.h"
#include "announce/LocalAddresses.h"
#include "announce/PublicAddress.h"
#include "http/HttpFetch.h"

namespace korvel::announce {

std::string currentConnectionPayload(int port, const std::optional<AddressEndpoints>& service) {
    std::string publicAddress;
    if (service)
        publicAddress = PublicAddressLookup(
            *service, [](const std::string& url) { return http::fetchText(url); });
    return ConnectionPayload(listLocalAddresses(), publicAddress, port);
}

}  // namespace korvel::announce
