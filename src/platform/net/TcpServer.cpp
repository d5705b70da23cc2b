#include "platform/net/TcpServer.h"

#include <algorithm>
#include <asio/ip/tcp.hpp>
#include <asio/post.hpp>
#include <asio/steady_timer.hpp>
#include <asio/write.hpp>
#include <atomic>
#include <chrono>
#include <deque>
#include <unordered_map>

namespace korvel::platform {

using asio::ip::tcp;
using Clock = std::chrono::steady_clock;

namespace {

// A read this large takes a phone's usual packet in one go; anything else
// that is already readable is taken with it. Every connection keeps one, so
// it stays small: a thousand idle connections must not cost much.
constexpr size_t kReadChunk = 4 * 1024;

std::string senderAddress(const tcp::socket& socket) {
    std::error_code ec;
    const tcp::endpoint peer = socket.remote_endpoint(ec);
    if (ec || !peer.address().is_v4()) return {};
    return peer.address().to_v4().to_string() + ":" + std::to_string(peer.port());
}

}  // namespace

// Everything the loop's thread owns. Handlers hold it shared, so it outlives
// the server object until the last of them has run.
struct TcpServer::Core : std::enable_shared_from_this<Core> {
    struct Pending {
        std::string bytes;
        Clock::time_point deadline;
    };
    struct Connection {
        explicit Connection(asio::io_context& io) : socket(io), abortTimer(io), holdTimer(io) {}
        tcp::socket socket;
        std::string address;
        std::vector<char> buffer = std::vector<char>(kReadChunk);
        std::deque<Pending> queue;
        std::string inFlight;
        bool writing = false;
        bool closing = false;  // close once the writes are out
        bool closed = false;
        asio::steady_timer abortTimer;
        // Bytes that may be the beginning of a packet, waiting for the rest.
        std::string held;
        std::unique_ptr<link::PacketReader> reader;  // judges `held` as it grows
        Clock::time_point heldSince;
        asio::steady_timer holdTimer;
        unsigned holdRound = 0;  // a timer of an earlier round finds it changed
        // Bytes posted to the receiver that it has not handled yet; reading
        // pauses until they are.
        std::shared_ptr<std::atomic<size_t>> waiting = std::make_shared<std::atomic<size_t>>(0);
        bool readPaused = false;
    };
    // The events' side: touched only on the events' thread.
    struct Sink {
        Events events;
        bool alive = true;
    };

    Core(NetLoop& l, Post p)
        : loop(l), io(l.io()), post(std::move(p)), sink(std::make_shared<Sink>()) {}

    NetLoop& loop;
    asio::io_context& io;
    Post post;
    std::shared_ptr<Sink> sink;
    std::unique_ptr<tcp::acceptor> acceptor;
    int listeningPort = 0;
    std::unordered_map<std::string, std::shared_ptr<Connection>> connections;
    std::function<void()> shutdownDone;
    std::unique_ptr<asio::steady_timer> shutdownTimer;
    PacketReaders makeReader;
    PacketHolding holding;
    size_t heldTotal = 0;

    void raise(std::function<void(Events&)> f) {
        post([sink = sink, f = std::move(f)] {
            if (sink->alive) f(sink->events);
        });
    }

    link::BindOutcome tryBind(tcp::acceptor& next, int port, std::string& failure) {
        std::error_code ec;
        if (next.is_open()) next.close(ec);
        next.open(tcp::v4(), ec);
        if (!ec) next.set_option(tcp::acceptor::reuse_address(true), ec);
        if (!ec)
            next.bind(tcp::endpoint(asio::ip::address_v4::any(), static_cast<unsigned short>(port)),
                      ec);
        if (!ec) next.listen(asio::socket_base::max_listen_connections, ec);
        if (!ec) return link::BindOutcome::Bound;
        failure = ec.message();
        if (ec == asio::error::address_in_use) return link::BindOutcome::InUse;
        if (ec == asio::error::access_denied || ec == asio::error::no_permission)
            return link::BindOutcome::NeedsPrivilege;
        return link::BindOutcome::Failed;
    }

    link::PortChoice listen(int wanted) {
        auto next = std::make_unique<tcp::acceptor>(io);
        std::string failure;
        const int current = listeningPort;
        link::PortChoice choice = link::choosePort(
            wanted,
            [&](int port) {
                // The port already listened on is taken, as a probe would find it.
                if (port == current) return link::BindOutcome::InUse;
                return tryBind(*next, port, failure);
            },
            [&] { return failure; });
        if (!choice.bound) return choice;
        // The new port is bound before the old one is let go, so a change that
        // finds no port leaves the program reachable where it was.
        std::error_code ec;
        if (acceptor) acceptor->close(ec);
        acceptor = std::move(next);
        listeningPort = choice.port;
        accept(acceptor.get());
        return choice;
    }

    void accept(tcp::acceptor* which) {
        auto self = shared_from_this();
        auto conn = std::make_shared<Connection>(io);
        which->async_accept(conn->socket, [self, conn, which](const std::error_code& ec) {
            if (ec == asio::error::operation_aborted || self->acceptor.get() != which) return;
            if (!ec) {
                self->admit(conn);
                self->accept(which);
                return;
            }
            // Out of file handles or memory: the connection waits in the
            // backlog; trying again at once would only spin.
            auto retry =
                std::make_shared<asio::steady_timer>(self->io, std::chrono::milliseconds(100));
            retry->async_wait([self, retry, which](const std::error_code& e) {
                if (!e && self->acceptor.get() == which) self->accept(which);
            });
        });
    }

    void admit(const std::shared_ptr<Connection>& conn) {
        std::error_code ec;
        conn->address = senderAddress(conn->socket);
        if (conn->address.empty() || connections.count(conn->address)) {
            conn->socket.close(ec);
            return;
        }
        conn->socket.set_option(tcp::no_delay(true), ec);
        connections[conn->address] = conn;
        raise([address = conn->address](Events& e) {
            if (e.connected) e.connected(address);
        });
        read(conn);
    }

    void read(const std::shared_ptr<Connection>& conn) {
        auto self = shared_from_this();
        conn->socket.async_read_some(
            asio::buffer(conn->buffer), [self, conn](const std::error_code& ec, size_t n) {
                if (conn->closed) return;
                if (ec) {
                    self->lost(conn);
                    return;
                }
                std::string bytes(conn->buffer.data(), n);
                // The rest of what is readable now belongs to the same arrival:
                // taken once, so a peer that never stops sending cannot make
                // one arrival larger than what the socket had buffered.
                std::error_code more;
                const size_t ready = conn->socket.available(more);
                if (!more && ready > 0) {
                    const size_t at = bytes.size();
                    bytes.resize(at + ready);
                    const size_t got =
                        conn->socket.read_some(asio::buffer(bytes.data() + at, ready), more);
                    bytes.resize(at + got);
                }
                if (!conn->closing) self->arrived(conn, std::move(bytes));
                // Back-pressure: while the receiver has not taken what was
                // posted, the peer's bytes wait in its socket, not in memory.
                if (conn->waiting->load() > 0) {
                    conn->readPaused = true;
                    return;
                }
                self->read(conn);
            });
    }

    void deliver(const std::shared_ptr<Connection>& conn, std::string bytes) {
        const size_t size = bytes.size();
        conn->waiting->fetch_add(size);
        std::weak_ptr<Core> weak = weak_from_this();
        post([sink = sink, weak, conn, size, address = conn->address, bytes = std::move(bytes)] {
            if (!sink->alive) return;
            if (sink->events.data) sink->events.data(address, bytes);
            if (conn->waiting->fetch_sub(size) != size) return;
            if (auto self = weak.lock())
                asio::post(self->io, [self, conn] { self->resumeRead(conn); });
        });
    }

    void resumeRead(const std::shared_ptr<Connection>& conn) {
        if (conn->closed || !conn->readPaused || conn->waiting->load() > 0) return;
        conn->readPaused = false;
        read(conn);
    }

    void arrived(const std::shared_ptr<Connection>& conn, std::string bytes) {
        if (!makeReader) {
            deliver(conn, std::move(bytes));
            return;
        }
        if (!conn->held.empty()) {
            const size_t heldBytes = conn->held.size();
            const size_t othersHeld = heldTotal - heldBytes;
            const size_t joined = heldBytes + bytes.size();
            if (joined > holding.cap ||
                joined > holding.totalCap - std::min(othersHeld, holding.totalCap)) {
                std::string all = takeHeld(conn);
                all += bytes;
                deliver(conn, std::move(all));
                return;
            }
            // Only the new bytes are read: the reader keeps where it was.
            conn->reader->append(bytes);
            conn->held += bytes;
            heldTotal += bytes.size();
            switch (conn->reader->completeness()) {
                case link::Completeness::Partial:
                    if (Clock::now() - conn->heldSince < holding.limit) {
                        armHold(conn);
                    } else {
                        deliver(conn, takeHeld(conn));
                    }
                    return;
                case link::Completeness::Whole:
                    deliver(conn, takeHeld(conn));
                    return;
                case link::Completeness::Never: {
                    const size_t cut = conn->reader->wholeBeginning(conn->held);
                    std::string all = takeHeld(conn);
                    // A whole packet and the beginning of the next one: the
                    // packet goes, the rest starts afresh. Else what was held
                    // is not the beginning of this read's packet: it goes as
                    // it would have alone, and the read starts afresh.
                    const size_t keep = cut > 0 ? cut : heldBytes;
                    bytes = all.substr(keep);
                    all.resize(keep);
                    deliver(conn, std::move(all));
                    break;
                }
            }
        }
        judgeAfresh(conn, std::move(bytes));
    }

    // Bytes with nothing held before them: held when they begin a packet, else
    // they go, a whole packet at their beginning on its own.
    void judgeAfresh(const std::shared_ptr<Connection>& conn, std::string bytes) {
        // Phones wait for their replies, so a read holds few packets; past
        // this many the rest goes as it is.
        constexpr int kMostPacketsInARead = 16;
        for (int packets = 1; !bytes.empty(); ++packets) {
            if (!fits(bytes.size())) break;
            std::unique_ptr<link::PacketReader> reader = makeReader();
            reader->append(bytes);
            const link::Completeness judged = reader->completeness();
            if (judged == link::Completeness::Partial) {
                conn->heldSince = Clock::now();
                hold(conn, std::move(bytes), std::move(reader));
                return;
            }
            const size_t cut = judged == link::Completeness::Never && packets < kMostPacketsInARead
                                   ? reader->wholeBeginning(bytes)
                                   : 0;
            if (cut == 0) break;
            deliver(conn, bytes.substr(0, cut));
            bytes.erase(0, cut);
        }
        if (!bytes.empty()) deliver(conn, std::move(bytes));
    }

    // Whether `size` more held bytes stay within the caps.
    bool fits(size_t size) const {
        return size <= holding.cap &&
               size <= holding.totalCap - std::min(heldTotal, holding.totalCap);
    }

    void hold(const std::shared_ptr<Connection>& conn, std::string bytes,
              std::unique_ptr<link::PacketReader> reader) {
        heldTotal += bytes.size();
        conn->held = std::move(bytes);
        conn->reader = std::move(reader);
        armHold(conn);
    }

    void armHold(const std::shared_ptr<Connection>& conn) {
        const unsigned round = ++conn->holdRound;
        conn->holdTimer.expires_at(
            std::min(Clock::now() + holding.gap, conn->heldSince + holding.limit));
        auto self = shared_from_this();
        conn->holdTimer.async_wait([self, conn, round](const std::error_code& ec) {
            if (ec || conn->closed || conn->holdRound != round) return;
            self->releaseHeld(conn);
        });
    }

    std::string takeHeld(const std::shared_ptr<Connection>& conn) {
        std::string bytes = std::move(conn->held);
        conn->held.clear();
        conn->reader.reset();
        heldTotal -= bytes.size();
        ++conn->holdRound;
        conn->holdTimer.cancel();
        return bytes;
    }

    // The wait is over, or the connection ends: what is held goes as it is.
    void releaseHeld(const std::shared_ptr<Connection>& conn) {
        if (conn->held.empty()) return;
        deliver(conn, takeHeld(conn));
    }

    // The peer closed or the connection broke.
    void lost(const std::shared_ptr<Connection>& conn) {
        if (conn->closed) return;
        releaseHeld(conn);
        conn->closed = true;
        std::error_code ec;
        conn->abortTimer.cancel();
        conn->socket.close(ec);
        auto it = connections.find(conn->address);
        if (it != connections.end() && it->second == conn) connections.erase(it);
        raise([address = conn->address](Events& e) {
            if (e.left) e.left(address);
        });
        checkShutdownDone();
    }

    std::shared_ptr<Connection> find(const std::string& address) {
        auto it = connections.find(address);
        return it == connections.end() ? nullptr : it->second;
    }

    void send(const std::string& address, std::string bytes, int waitSeconds) {
        auto conn = find(address);
        if (!conn || conn->closing) return;
        const auto now = Clock::now();
        while (!conn->queue.empty() && conn->queue.front().deadline < now) conn->queue.pop_front();
        conn->queue.push_back({std::move(bytes), now + std::chrono::seconds(waitSeconds)});
        pump(conn);
    }

    // Starts the next write when none is in flight; a reply whose wait ran out
    // while it queued is dropped (unless the connection is closing: then all go).
    void pump(const std::shared_ptr<Connection>& conn) {
        if (conn->writing || conn->closed) return;
        const auto now = Clock::now();
        while (!conn->queue.empty() && !conn->closing && conn->queue.front().deadline < now)
            conn->queue.pop_front();
        if (conn->queue.empty()) {
            if (conn->closing) finishClose(conn);
            return;
        }
        conn->inFlight = std::move(conn->queue.front().bytes);
        conn->queue.pop_front();
        conn->writing = true;
        auto self = shared_from_this();
        asio::async_write(conn->socket, asio::buffer(conn->inFlight),
                          [self, conn](const std::error_code& ec, size_t) {
                              conn->writing = false;
                              conn->inFlight.clear();
                              if (conn->closed) return;
                              if (ec) {
                                  self->lost(conn);
                                  return;
                              }
                              self->pump(conn);
                          });
    }

    void closeGently(const std::shared_ptr<Connection>& conn, int abortAfterMs) {
        if (conn->closing || conn->closed) return;
        // Bytes held came before the close was asked for, as any read before it.
        releaseHeld(conn);
        conn->closing = true;
        auto self = shared_from_this();
        // A peer that does not read cannot hold the close longer than this.
        conn->abortTimer.expires_after(std::chrono::milliseconds(abortAfterMs));
        conn->abortTimer.async_wait([self, conn](const std::error_code& ec) {
            if (!ec) self->lost(conn);
        });
        pump(conn);
    }

    void finishClose(const std::shared_ptr<Connection>& conn) {
        std::error_code ec;
        conn->socket.shutdown(tcp::socket::shutdown_send, ec);
        lost(conn);
    }

    void shutdown(int waitMs, std::function<void()> done) {
        std::error_code ec;
        if (acceptor) acceptor->close(ec);
        acceptor.reset();
        listeningPort = 0;
        shutdownDone = std::move(done);
        std::vector<std::shared_ptr<Connection>> all;
        for (auto& [address, c] : connections) all.push_back(c);
        for (auto& c : all) closeGently(c, waitMs);
        auto self = shared_from_this();
        shutdownTimer =
            std::make_unique<asio::steady_timer>(io, std::chrono::milliseconds(waitMs + 50));
        shutdownTimer->async_wait([self](const std::error_code& e) {
            if (!e) self->runShutdownDone();
        });
        checkShutdownDone();
    }

    void checkShutdownDone() {
        if (shutdownDone && connections.empty()) runShutdownDone();
    }

    void runShutdownDone() {
        if (!shutdownDone) return;
        auto done = std::move(shutdownDone);
        shutdownDone = nullptr;
        if (shutdownTimer) shutdownTimer->cancel();
        post(std::move(done));
    }

    void closeAll() {
        std::error_code ec;
        if (acceptor) acceptor->close(ec);
        acceptor.reset();
        listeningPort = 0;
        for (auto& [address, c] : connections) {
            c->closed = true;
            c->abortTimer.cancel();
            c->holdTimer.cancel();
            c->socket.close(ec);
        }
        connections.clear();
        if (shutdownTimer) shutdownTimer->cancel();
    }
};

TcpServer::TcpServer(NetLoop& loop, Post post)
    : core_(std::make_shared<Core>(loop, std::move(post))) {}

TcpServer::~TcpServer() {
    core_->sink->alive = false;
    auto core = core_;
    core_->loop.runAndWait([core] { core->closeAll(); });
}

void TcpServer::setEvents(Events events) { core_->sink->events = std::move(events); }

void TcpServer::setPacketReaders(PacketReaders make, PacketHolding holding) {
    core_->loop.runAndWait([&] {
        core_->makeReader = std::move(make);
        core_->holding = holding;
    });
}

link::PortChoice TcpServer::listen(int wanted) {
    link::PortChoice choice;
    core_->loop.runAndWait([&] {
        choice = core_->listen(wanted);
        port_ = core_->listeningPort;
    });
    return choice;
}

void TcpServer::send(const std::string& address, const std::string& bytes, int waitSeconds) {
    auto core = core_;
    if (!core->loop.runsElsewhere()) {
        core->send(address, bytes, waitSeconds);
        return;
    }
    asio::post(core->io,
               [core, address, bytes, waitSeconds] { core->send(address, bytes, waitSeconds); });
}

void TcpServer::disconnect(const std::string& address) {
    auto core = core_;
    auto close = [core, address] {
        if (auto c = core->find(address)) core->closeGently(c, 1000);
    };
    if (core->loop.runsElsewhere())
        asio::post(core->io, close);
    else
        close();
}

std::vector<std::string> TcpServer::clients() const {
    std::vector<std::string> out;
    core_->loop.runAndWait([&] {
        for (const auto& [address, c] : core_->connections) out.push_back(address);
    });
    return out;
}

void TcpServer::shutdown(int waitMs, std::function<void()> done) {
    port_ = 0;
    auto core = core_;
    auto stop = [core, waitMs, done = std::move(done)]() mutable {
        core->shutdown(waitMs, std::move(done));
    };
    if (core->loop.runsElsewhere())
        asio::post(core->io, std::move(stop));
    else
        stop();
}

}  // namespace korvel::platform
