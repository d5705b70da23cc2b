#include "announce/LocalAddresses.h"

namespace korvel::announce {

std::vector<std::string> selectLocalAddresses(const std::vector<InterfaceAddress>& interfaces) {
    std::vector<std::string> out;
    for (const InterfaceAddress& i : interfaces) {
        if (out.size() == kMaxLocalAddresses) break;
        if (i.ipv4 && i.up && !i.loopback && !i.address.empty()) out.push_back(i.address);
    }
    return out;
}

}  // namespace korvel::announce
