// The interfaces as Windows lists them (GetAdaptersAddresses), in its order.
#include <winsock2.h>
#include <ws2tcpip.h>
// after the socket headers
#include <iphlpapi.h>

#include <vector>

#include "announce/LocalAddresses.h"

namespace korvel::announce {

std::vector<std::string> listLocalAddresses() {
    ULONG size = 16 * 1024;
    std::vector<unsigned char> buffer;
    ULONG result = ERROR_BUFFER_OVERFLOW;
    for (int attempt = 0; attempt < 3 && result == ERROR_BUFFER_OVERFLOW; ++attempt) {
        buffer.resize(size);
        result = GetAdaptersAddresses(
            AF_INET, GAA_FLAG_SKIP_ANYCAST | GAA_FLAG_SKIP_MULTICAST | GAA_FLAG_SKIP_DNS_SERVER,
            nullptr, reinterpret_cast<IP_ADAPTER_ADDRESSES*>(buffer.data()), &size);
    }
    if (result != NO_ERROR) return {};
    std::vector<InterfaceAddress> interfaces;
    for (auto* a = reinterpret_cast<IP_ADAPTER_ADDRESSES*>(buffer.data()); a; a = a->Next) {
        for (auto* u = a->FirstUnicastAddress; u; u = u->Next) {
            InterfaceAddress entry;
            entry.up = a->OperStatus == IfOperStatusUp;
            entry.loopback = a->IfType == IF_TYPE_SOFTWARE_LOOPBACK;
            const sockaddr* sa = u->Address.lpSockaddr;
            entry.ipv4 = sa && sa->sa_family == AF_INET;
            if (entry.ipv4) {
                char text[INET_ADDRSTRLEN] = {};
                const auto* in = reinterpret_cast<const sockaddr_in*>(sa);
                if (inet_ntop(AF_INET, &in->sin_addr, text, sizeof text)) entry.address = text;
                // A 127.x address is loopback whatever adapter carries it.
                if (entry.address.rfind("127.", 0) == 0) entry.loopback = true;
            }
            interfaces.push_back(std::move(entry));
        }
    }
    return selectLocalAddresses(interfaces);
}

}  // namespace korvel::announce
