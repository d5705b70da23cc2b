#include "announce/ConnectionPayload.h"

#include "announce/PublicAddress.h"

namespace korvel::announce {

bool isUsablePublicAddress(std::string_view publicAddress) {
    return publicAddress.size() > 5 && publicAddress != kNoAddress;
}

std::vector<std::string> announcedAddresses(const std::vector<std::string>& local,
                                            std::string_view publicAddress) {
    std::vector<std::string> all = local;
    if (isUsablePublicAddress(publicAddress)) all.emplace_back(publicAddress);
    return all;
}

std::string ConnectionPayload(const std::vector<std::string>& local, std::string_view publicAddress,
                              int port) {
    const std::vector<std::string> all = announcedAddresses(local, publicAddress);
    std::string payload = std::to_string(all.size());
    for (const std::string& address : all) payload += "$$" + address + ":" + std::to_string(port);
    return payload;
}

}  // namespace korvel::announce
