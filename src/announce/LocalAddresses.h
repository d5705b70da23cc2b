#pragma once
// The computer's own IPv4 addresses as announced to phones.
#include <string>
#include <vector>

namespace korvel::announce {

inline constexpr size_t kMaxLocalAddresses = 10;

// One address of one network interface, as the system lists them.
struct InterfaceAddress {
    std::string address;  // dotted text for IPv4, empty otherwise
    bool ipv4 = false;
    bool up = false;
    bool loopback = false;
};

// The IPv4 addresses of interfaces that are up and not loopback, in the order
// given, at most kMaxLocalAddresses.
std::vector<std::string> selectLocalAddresses(const std::vector<InterfaceAddress>& interfaces);

// selectLocalAddresses over the system's interfaces (getifaddrs); empty when
// they cannot be read. Read anew at every call.
std::vector<std::string> listLocalAddresses();

}  // namespace korvel::announce
