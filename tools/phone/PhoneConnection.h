#pragma once
// One phone's TCP connection to the receiver, on plain blocking sockets with
// every wait bounded.
#include <cstdint>
#include <string>

namespace korvel::phone {

struct Received {
    enum Kind { Data, NoReply, Closed } kind = NoReply;
    std::string bytes;  // what arrived (GBK reply text)
};

class PhoneConnection {
public:
    PhoneConnection() = default;
    ~PhoneConnection();
    PhoneConnection(const PhoneConnection&) = delete;
    PhoneConnection& operator=(const PhoneConnection&) = delete;

    // Connects to host:port (IPv4 dotted or a name), from `source` (a local
    // IPv4 address, e.g. 127.0.0.7, so loopback phones differ) when given;
    // false with error() set.
    bool open(const std::string& host, int port, int timeoutMs, const std::string& source = {});
    void close();
    bool isOpen() const { return fd_ != -1; }

    // Writes all bytes (as one write where the kernel allows); false on error.
    bool sendBytes(const std::string& bytes);
    // The bytes that arrive within `timeoutMs`. After the first bytes, keeps
    // reading until `expectBytes` have come or nothing more arrives for a moment.
    Received receive(int timeoutMs, size_t expectBytes = 0);
    // True when the peer closed the connection within `timeoutMs`; any bytes
    // that arrive first are dropped.
    bool waitClosed(int timeoutMs);

    const std::string& error() const { return error_; }

private:
    std::intptr_t fd_ = -1;  // a socket of phone/Socket.h
    std::string error_;
};

}  // namespace korvel::phone
