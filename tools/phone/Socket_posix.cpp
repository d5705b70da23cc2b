#include <netinet/tcp.h>
#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "phone/Socket.h"

namespace korvel::phone::sock {

bool startup() { return true; }

Handle openTcp(bool nonBlocking) {
    const int fd =
        ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | (nonBlocking ? SOCK_NONBLOCK : 0), 0);
    return fd < 0 ? kNoSocket : fd;
}

void closeSocket(Handle s) {
    if (s != kNoSocket) ::close(static_cast<int>(s));
}

int lastError() { return errno; }
std::string errorText(int code) { return std::strerror(code); }
bool wouldBlock(int code) { return code == EAGAIN || code == EWOULDBLOCK; }
bool inProgress(int code) { return code == EINPROGRESS; }
bool interrupted(int code) { return code == EINTR; }
int timedOutCode() { return ETIMEDOUT; }

int waitReady(Handle s, bool forWrite, int timeoutMs) {
    pollfd p{static_cast<int>(s), static_cast<short>(forWrite ? POLLOUT : POLLIN), 0};
    const int r = ::poll(&p, 1, timeoutMs);
    return r < 0 ? -1 : r;
}

long sendSome(Handle s, const char* data, size_t size) {
    return ::send(static_cast<int>(s), data, size, MSG_NOSIGNAL);
}

long recvSome(Handle s, char* data, size_t size) {
    return ::recv(static_cast<int>(s), data, size, 0);
}

int pendingError(Handle s) {
    int err = 0;
    socklen_t len = sizeof err;
    if (getsockopt(static_cast<int>(s), SOL_SOCKET, SO_ERROR, &err, &len) != 0) return errno;
    return err;
}

void setNoDelay(Handle s) {
    int one = 1;
    setsockopt(static_cast<int>(s), IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
}

void shutdownBoth(Handle s) { ::shutdown(static_cast<int>(s), SHUT_RDWR); }

}  // namespace korvel::phone::sock
