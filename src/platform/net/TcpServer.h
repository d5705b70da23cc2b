#pragma once
// The TCP server component on standalone Asio: listens on every IPv4 address
// of the computer and raises its three events (client connected, data arrived,
// client left) through `post`, on the thread that handles them (the receiver's
// thread). All bytes readable at one read event are one arrival, unless a
// packet check is set: then bytes that are only the beginning of a packet are
// held for the rest, which TCP may hand over in later reads. Clients are named
// by their sender address "a.b.c.d:port".
//
// Sockets live on the thread that runs the network loop; every public call may
// come from any thread and is carried over to it. Sends never block: a reply is
// written at once when the connection has nothing in flight, else queued; a
// queued reply that the peer has not made room for within its send wait is
// dropped.
#include <atomic>
#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "link/LinkPorts.h"
#include "link/PacketCompleteness.h"
#include "link/PortChoice.h"
#include "link/UploadBuffers.h"
#include "platform/net/NetLoop.h"

namespace korvel::platform {

// How long and how much a connection's bytes are held for the rest of a packet.
struct PacketHolding {
    // Held bytes wait this long after their last read: a phone writes a packet
    // in one go, so a pause this long means nothing more is on its way.
    std::chrono::milliseconds gap{300};
    // A packet still arriving is waited for while reads keep coming, as a large
    // upload chunk over a slow link takes seconds, but not past this from its
    // first held byte: a peer that trickles a beginning forever is answered.
    std::chrono::milliseconds limit{10000};
    // Held bytes past these caps go on as they are, like an upload too large
    // for its buffer: per connection, and for all connections together.
    size_t cap = link::UploadBuffers::kDefaultCap;
    size_t totalCap = link::UploadBuffers::kDefaultCap * link::UploadBuffers::kSendersAtCap;
};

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

    // Readers that say what the bytes held for a connection are; called on the
    // network loop's thread, one reader per held beginning, fed each read. A
    // Partial read is held (see PacketHolding) and joined with the next; a
    // Whole one goes at once; bytes that are a whole packet followed by the
    // beginning of another go as two; held bytes that the next read cannot
    // complete go as they are, and that read is judged on its own. Held bytes
    // go before the connection's left event. Without readers every read is one
    // arrival. May be called from any thread.
    using PacketReaders = std::function<std::unique_ptr<link::PacketReader>()>;
    void setPacketReaders(PacketReaders make, PacketHolding holding = {});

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
