#pragma once
// The text carried by the connection QR code: "N" then "$$address:port" for
// each of the N addresses, local ones first, then the public one if usable.
// Example: 2$$192.168.1.5:115$$203.0.113.9:115
#include <string>
#include <string_view>
#include <vector>

namespace korvel::announce {

// Longer than 5 bytes and not "0.0.0.0".
bool isUsablePublicAddress(std::string_view publicAddress);

// The local addresses in their order, then the public one when usable.
std::vector<std::string> announcedAddresses(const std::vector<std::string>& local,
                                            std::string_view publicAddress);

std::string ConnectionPayload(const std::vector<std::string>& local, std::string_view publicAddress,
                              int port);

}  // namespace korvel::announce
