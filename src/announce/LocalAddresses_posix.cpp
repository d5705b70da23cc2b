#include <arpa/inet.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>

#include "announce/LocalAddresses.h"

namespace korvel::announce {

std::vector<std::string> listLocalAddresses() {
    ifaddrs* list = nullptr;
    if (::getifaddrs(&list) != 0) return {};
    std::vector<InterfaceAddress> interfaces;
    for (const ifaddrs* i = list; i; i = i->ifa_next) {
        InterfaceAddress entry;
        entry.up = (i->ifa_flags & IFF_UP) != 0;
        entry.loopback = (i->ifa_flags & IFF_LOOPBACK) != 0;
        entry.ipv4 = i->ifa_addr && i->ifa_addr->sa_family == AF_INET;
        if (entry.ipv4) {
            char text[INET_ADDRSTRLEN] = {};
            const auto* in = reinterpret_cast<const sockaddr_in*>(i->ifa_addr);
            if (::inet_ntop(AF_INET, &in->sin_addr, text, sizeof text)) entry.address = text;
        }
        interfaces.push_back(std::move(entry));
    }
    ::freeifaddrs(list);
    return selectLocalAddresses(interfaces);
}

}  // namespace korvel::announce
