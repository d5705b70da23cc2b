#include "phone/PhoneConnection.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>

namespace korvel::phone {
namespace {

int remainingMs(std::chrono::steady_clock::time_point deadline) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    return left.count() < 0 ? 0 : static_cast<int>(left.count());
}

}  // namespace

PhoneConnection::~PhoneConnection() { close(); }

void PhoneConnection::close() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
}

bool PhoneConnection::open(const std::string& host, int port, int timeoutMs,
                           const std::string& source) {
    close();
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    if (getaddrinfo(host.c_str(), std::to_string(port).c_str(), &hints, &found) != 0 || !found) {
        error_ = "cannot resolve " + host;
        return false;
    }
    int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd >= 0 && !source.empty()) {
        sockaddr_in local{};
        local.sin_family = AF_INET;
        if (inet_pton(AF_INET, source.c_str(), &local.sin_addr) != 1 ||
            ::bind(fd, reinterpret_cast<sockaddr*>(&local), sizeof local) != 0) {
            error_ = "cannot use source address " + source;
            ::close(fd);
            freeaddrinfo(found);
            return false;
        }
    }
    int rc = fd < 0 ? -1 : ::connect(fd, found->ai_addr, found->ai_addrlen);
    freeaddrinfo(found);
    if (fd < 0) {
        error_ = std::strerror(errno);
        return false;
    }
    if (rc != 0 && errno == EINPROGRESS) {
        pollfd p{fd, POLLOUT, 0};
        rc = ::poll(&p, 1, timeoutMs) == 1 ? 0 : -1;
        int err = 0;
        socklen_t len = sizeof err;
        if (rc == 0 && (getsockopt(fd, SOL_SOCKET, SO_ERROR, &err, &len) != 0 || err != 0)) rc = -1;
        if (rc != 0) errno = err ? err : ETIMEDOUT;
    }
    if (rc != 0) {
        error_ =
            "cannot connect to " + host + ":" + std::to_string(port) + ": " + std::strerror(errno);
        ::close(fd);
        return false;
    }
    int one = 1;
    setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    fd_ = fd;
    return true;
}

bool PhoneConnection::sendBytes(const std::string& bytes) {
    if (fd_ < 0) return false;
    size_t done = 0;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (done < bytes.size()) {
        ssize_t n = ::send(fd_, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
        if (n > 0) {
            done += static_cast<size_t>(n);
            continue;
        }
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            pollfd p{fd_, POLLOUT, 0};
            if (::poll(&p, 1, remainingMs(deadline)) == 1) continue;
            error_ = "send timed out";
            return false;
        }
        if (n < 0 && errno == EINTR) continue;
        error_ = std::string("send failed: ") + std::strerror(errno);
        return false;
    }
    return true;
}

Received PhoneConnection::receive(int timeoutMs, size_t expectBytes) {
    Received r;
    if (fd_ < 0) {
        r.kind = Received::Closed;
        return r;
    }
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    char buf[65536];
    for (;;) {
        // Once something has come, a reply split over reads is given a short while.
        int wait = r.bytes.empty() ? remainingMs(deadline)
                                   : (expectBytes > r.bytes.size() ? remainingMs(deadline) : 20);
        if (!r.bytes.empty() && expectBytes > 0 && r.bytes.size() >= expectBytes) break;
        pollfd p{fd_, POLLIN, 0};
        int ready = ::poll(&p, 1, wait);
        if (ready < 0 && errno == EINTR) continue;
        if (ready <= 0) break;
        ssize_t n = ::recv(fd_, buf, sizeof buf, 0);
        if (n < 0 && (errno == EAGAIN || errno == EINTR)) continue;
        if (n <= 0) {
            if (r.bytes.empty()) r.kind = Received::Closed;
            close();
            break;
        }
        r.bytes.append(buf, static_cast<size_t>(n));
        r.kind = Received::Data;
    }
    return r;
}

bool PhoneConnection::waitClosed(int timeoutMs) {
    if (fd_ < 0) return true;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    char buf[4096];
    for (;;) {
        pollfd p{fd_, POLLIN, 0};
        int ready = ::poll(&p, 1, remainingMs(deadline));
        if (ready < 0 && errno == EINTR) continue;
        if (ready <= 0) return false;
        ssize_t n = ::recv(fd_, buf, sizeof buf, 0);
        if (n < 0 && (errno == EAGAIN || errno == EINTR)) continue;
        if (n <= 0) {
            close();
            return true;
        }
    }
}

}  // namespace korvel::phone
