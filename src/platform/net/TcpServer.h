#pragma once
// The TCP server component on standalone Asio: listens on every IPv4 address
// of the computer and raises its three events (client connected, data arrived,
// client left) through `post`, on the thread that handles them (the receiver's
// thread). All bytes readable at one read event are one arrival. Clients are
// named by their sender address "a.b.c.d:port".
//
// Sockets live on the thread that runs the network loop; every public call may
// come from any thread and is carried over to it. Sends never block: a reply is
// written at once when the connection has nothing in flight, else queued; a
// queued reply that the peer has not made room for within its send wait is
// dropped.
#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "link/LinkPorts.h"
#include "link/PortChoice.h"
#include "platform/net/NetLoop.h"

namespace korvel::platform {

class TcpServer final : public link::LinkTransport {
public:
    struct Events {
        std::function<void(const std::string& address)> connected;
        std::function<void(const std::string& address, const std::string& bytes)> data;
        std::function<void(const std::string& address)> left;
    };
    using Post = std::function<void(std::function<void()>)>;

    // `loop` must outlive the server; `post` hands a function to the events'
    // thread. Events start once set.
    TcpServer(NetLoop& loop, Post post);
    ~TcpServer() override;
    TcpServer(const TcpServer&) = delete;
    TcpServer& operator=(const TcpServer&) = delete;

    // Call on the events' thread, before listening.
    void setEvents(Events events);

    // Listens on the first port from `wanted` that can be bound (a one-digit
    // port starts at 111; in use, or the port already listened on: next port;
    // needs privilege: port + 10000). A new port replaces the old listening
    // socket (connected clients stay); when no port can be bound the old
    // listening socket stays. The result says which port or why none could be
    // bound. Waits for the loop's thread when called from another one.
    link::PortChoice listen(int wanted);
    bool isListening() const { return port_.load() != 0; }
    int port() const { return port_.load(); }

    void send(const std::string& address, const std::string& bytes, int waitSeconds) override;
    void disconnect(const std::string& address) override;

    std::vector<std::string> clients() const;

    // Stops listening, writes what is queued and closes every connection
    // gently; `done` runs (posted) once all are closed, or after `waitMs` at the
    // latest (stragglers are cut off then).
    void shutdown(int waitMs, std::function<void()> done);

private:
    struct Core;
    std::shared_ptr<Core> core_;
    std::atomic<int> port_{0};
};

}  // namespace korvel::platform
