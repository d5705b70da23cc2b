#include "phone/PhoneConnection.h"

#include <chrono>

#include "phone/Socket.h"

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
    sock::closeSocket(fd_);
    fd_ = sock::kNoSocket;
}

bool PhoneConnection::open(const std::string& host, int port, int timeoutMs,
                           const std::string& source) {
    close();
    if (!sock::startup()) {
        error_ = "no socket library";
        return false;
    }
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    if (getaddrinfo(host.c_str(), std::to_string(port).c_str(), &hints, &found) != 0 || !found) {
        error_ = "cannot resolve " + host;
        return false;
    }
    const sock::Handle fd = sock::openTcp(true);
    if (fd != sock::kNoSocket && !source.empty()) {
        sockaddr_in local{};
        local.sin_family = AF_INET;
        if (inet_pton(AF_INET, source.c_str(), &local.sin_addr) != 1 ||
            ::bind(fd, reinterpret_cast<sockaddr*>(&local), sizeof local) != 0) {
            error_ = "cannot use source address " + source;
            sock::closeSocket(fd);
            freeaddrinfo(found);
            return false;
        }
    }
    if (fd == sock::kNoSocket) {
        error_ = sock::errorText(sock::lastError());
        freeaddrinfo(found);
        return false;
    }
    int rc = ::connect(fd, found->ai_addr, static_cast<int>(found->ai_addrlen));
    int err = rc == 0 ? 0 : sock::lastError();
    freeaddrinfo(found);
    if (rc != 0 && sock::inProgress(err)) {
        const int ready = sock::waitReady(fd, true, timeoutMs);
        err = ready == 1   ? sock::pendingError(fd)
              : ready == 0 ? sock::timedOutCode()
                           : sock::lastError();
        rc = err == 0 ? 0 : -1;
    }
    if (rc != 0) {
        error_ =
            "cannot connect to " + host + ":" + std::to_string(port) + ": " + sock::errorText(err);
        sock::closeSocket(fd);
        return false;
    }
    sock::setNoDelay(fd);
    fd_ = fd;
    return true;
}

bool PhoneConnection::sendBytes(const std::string& bytes) {
    if (fd_ == sock::kNoSocket) return false;
    size_t done = 0;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (done < bytes.size()) {
        const long n = sock::sendSome(fd_, bytes.data() + done, bytes.size() - done);
        if (n > 0) {
            done += static_cast<size_t>(n);
            continue;
        }
        const int err = sock::lastError();
        if (n < 0 && sock::wouldBlock(err)) {
            if (sock::waitReady(fd_, true, remainingMs(deadline)) == 1) continue;
            error_ = "send timed out";
            return false;
        }
        if (n < 0 && sock::interrupted(err)) continue;
        error_ = "send failed: " + sock::errorText(err);
        return false;
    }
    return true;
}

Received PhoneConnection::receive(int timeoutMs, size_t expectBytes) {
    Received r;
    if (fd_ == sock::kNoSocket) {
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
        const int ready = sock::waitReady(fd_, false, wait);
        if (ready < 0 && sock::interrupted(sock::lastError())) continue;
        if (ready <= 0) break;
        const long n = sock::recvSome(fd_, buf, sizeof buf);
        if (n < 0 && (sock::wouldBlock(sock::lastError()) || sock::interrupted(sock::lastError())))
            continue;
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
    if (fd_ == sock::kNoSocket) return true;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    char buf[4096];
    for (;;) {
        const int ready = sock::waitReady(fd_, false, remainingMs(deadline));
        if (ready < 0 && sock::interrupted(sock::lastError())) continue;
        if (ready <= 0) return false;
        const long n = sock::recvSome(fd_, buf, sizeof buf);
        if (n < 0 && (sock::wouldBlock(sock::lastError()) || sock::interrupted(sock::lastError())))
            continue;
        if (n <= 0) {
            close();
            return true;
        }
    }
}

}  // namespace korvel::phone
