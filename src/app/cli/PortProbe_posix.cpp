#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>

#include "app/cli/PortProbe.h"

namespace korvel::app {

link::BindOutcome probeBind(int port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0) return link::BindOutcome::Failed;
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_ANY);
    addr.sin_port = htons(static_cast<uint16_t>(port));
    const int r = ::bind(fd, reinterpret_cast<const sockaddr*>(&addr), sizeof addr);
    const int err = errno;
    ::close(fd);
    if (r == 0 || err == EADDRINUSE) return link::BindOutcome::Bound;
    return err == EACCES ? link::BindOutcome::NeedsPrivilege : link::BindOutcome::Failed;
}

}  // namespace korvel::app
