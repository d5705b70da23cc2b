#include <winsock2.h>

#include <cstdint>

#include "app/cli/PortProbe.h"

namespace korvel::app {

link::BindOutcome probeBind(int port) {
    static const bool started = [] {
        WSADATA data;
        return WSAStartup(MAKEWORD(2, 2), &data) == 0;
    }();
    if (!started) return link::BindOutcome::Failed;
    const SOCKET s = ::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    if (s == INVALID_SOCKET) return link::BindOutcome::Failed;
    // Without this a second program could bind the same port beside us.
    BOOL exclusive = TRUE;
    setsockopt(s, SOL_SOCKET, SO_EXCLUSIVEADDRUSE, reinterpret_cast<const char*>(&exclusive),
               sizeof exclusive);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_ANY);
    addr.sin_port = htons(static_cast<uint16_t>(port));
    const int r = ::bind(s, reinterpret_cast<const sockaddr*>(&addr), sizeof addr);
    const int err = WSAGetLastError();
    closesocket(s);
    if (r == 0 || err == WSAEADDRINUSE) return link::BindOutcome::Bound;
    return err == WSAEACCES ? link::BindOutcome::NeedsPrivilege : link::BindOutcome::Failed;
}

}  // namespace korvel::app
