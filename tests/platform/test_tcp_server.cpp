// The TCP server component on real loopback sockets, its network loop on a
// thread of its own; events are recorded on that thread under a lock.
#include <arpa/inet.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <deque>
#include <functional>
#include <mutex>
#include <string_view>
#include <thread>

#include "platform/net/NetLoop.h"
#include "platform/net/TcpServer.h"
#include "support/FreePort.h"

using korvel::link::Completeness;
using korvel::platform::NetLoop;
using korvel::platform::PacketHolding;
using korvel::platform::TcpServer;

namespace {

// Polls `done` every few milliseconds for at most `ms`.
bool waitFor(const std::function<bool()>& done, int ms) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (!done()) {
        if (std::chrono::steady_clock::now() > end) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

// A toy packet for the holding rules: "<", lower-case letters, ">".
Completeness anglePacket(std::string_view bytes) {
    if (bytes.empty() || bytes[0] != '<') return Completeness::Never;
    for (size_t i = 1; i < bytes.size(); ++i) {
        if (bytes[i] == '>')
            return i + 1 == bytes.size() ? Completeness::Whole : Completeness::Never;
        if (bytes[i] < 'a' || bytes[i] > 'z') return Completeness::Never;
    }
    return Completeness::Partial;
}

// A reader of angle packets, judging all it was given each time; a whole
// packet followed by the beginning of another is cut after the first.
struct AngleReader final : korvel::link::PacketReader {
    std::string bytes;
    void append(std::string_view more) override { bytes.append(more); }
    Completeness completeness() const override { return anglePacket(bytes); }
    size_t wholeBeginning(std::string_view) const override {
        const size_t end = bytes.find('>');
        if (end == std::string::npos || end + 1 == bytes.size()) return 0;
        const std::string_view first = std::string_view(bytes).substr(0, end + 1);
        const std::string_view rest = std::string_view(bytes).substr(end + 1);
        return anglePacket(first) == Completeness::Whole &&
                       anglePacket(rest.substr(0, 1)) != Completeness::Never
                   ? end + 1
                   : 0;
    }
};
std::unique_ptr<korvel::link::PacketReader> angleReaders() {
    return std::make_unique<AngleReader>();
}

// Holding whose waits no test sits out: what arrives came without waiting.
PacketHolding longWaits() {
    PacketHolding h;
    h.gap = std::chrono::seconds(60);
    h.limit = std::chrono::seconds(60);
    return h;
}

void sendAll(int fd, const std::string& bytes) {
    ASSERT_EQ(::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL),
              static_cast<ssize_t>(bytes.size()));
}

// Writes far enough apart that the server reads each on its own.
void sendApart(int fd, const std::vector<std::string>& writes) {
    for (size_t i = 0; i < writes.size(); ++i) {
        if (i > 0) std::this_thread::sleep_for(std::chrono::milliseconds(100));
        sendAll(fd, writes[i]);
    }
}

// A socket listening on every IPv4 address, as another program holding a port.
struct PortHolder {
    int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    int port = 0;
    explicit PortHolder(int wanted = 0) {
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_port = htons(static_cast<uint16_t>(wanted));
        a.sin_addr.s_addr = htonl(INADDR_ANY);
        if (::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 && ::listen(fd, 4) == 0) {
            socklen_t len = sizeof a;
            getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
            port = ntohs(a.sin_port);
        }
    }
    ~PortHolder() { ::close(fd); }
};

class TcpServerTest : public ::testing::Test {
protected:
    void SetUp() override {
        loop.startThread();
        server.setEvents({
            [this](const std::string& a) { connected.push_back(a); },
            [this](const std::string& a, const std::string& b) {
                arrivals.emplace_back(a, b);
                order.push_back("data " + b);
            },
            [this](const std::string& a) {
                left.push_back(a);
                order.push_back("left");
            },
        });
        auto choice = server.listen(korvel::testsupport::freeLoopbackPort());
        ASSERT_TRUE(choice.bound) << choice.failure;
        port = choice.port;
    }
    void TearDown() override { loop.stop(); }

    // Reads the recorded events under the lock the events run under.
    template <typename F>
    auto seen(F f) {
        std::lock_guard<std::mutex> guard(mutex);
        return f();
    }
    bool waitEvents(const std::function<bool()>& done, int ms = 3000) {
        return waitFor([&] { return seen(done); }, ms);
    }

    // A raw client that reads only when asked; `receiveBuffer` > 0 shrinks its window.
    int rawClient(int receiveBuffer = 0) {
        int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (receiveBuffer > 0)
            setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &receiveBuffer, sizeof receiveBuffer);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_port = htons(static_cast<uint16_t>(port));
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        EXPECT_EQ(::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
        return fd;
    }

    static std::string localAddress(int fd) {
        sockaddr_in a{};
        socklen_t len = sizeof a;
        getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
        return "127.0.0.1:" + std::to_string(ntohs(a.sin_port));
    }

    // Everything the peer can read until it has `want` bytes or `ms` passed.
    static std::string drain(int fd, size_t want, int ms) {
        std::string got;
        char buf[65536];
        waitFor(
            [&] {
                ssize_t n;
                while ((n = ::recv(fd, buf, sizeof buf, MSG_DONTWAIT)) > 0)
                    got.append(buf, static_cast<size_t>(n));
                return got.size() >= want;
            },
            ms);
        return got;
    }

    std::mutex mutex;
    NetLoop loop;
    TcpServer server{loop, [this](std::function<void()> f) {
                         std::lock_guard<std::mutex> guard(mutex);
                         if (holdEvents)
                             heldEvents.push_back(std::move(f));
                         else
                             f();
                     }};
    // A receiver busy elsewhere: events wait until released.
    bool holdEvents = false;
    std::deque<std::function<void()>> heldEvents;
    void releaseEvents() {
        std::lock_guard<std::mutex> guard(mutex);
        holdEvents = false;
        for (auto& f : heldEvents) f();
        heldEvents.clear();
    }
    int port = 0;
    std::vector<std::string> connected, left;
    std::vector<std::pair<std::string, std::string>> arrivals;
    std::vector<std::string> order;  // data and left events as they came

    // The bytes of every arrival from `address`, in order.
    std::vector<std::string> arrivalsFrom(const std::string& address) {
        return seen([&] {
            std::vector<std::string> out;
            for (const auto& [a, b] : arrivals)
                if (a == address) out.push_back(b);
            return out;
        });
    }
    bool waitArrivals(const std::string& address, size_t n, int ms = 3000) {
        return waitFor([&] { return arrivalsFrom(address).size() >= n; }, ms);
    }
};

}  // namespace

TEST_F(TcpServerTest, EventsCarryTheSenderAddressAndOneReadIsOnePacket) {
    int fd = rawClient();
    const std::string address = localAddress(fd);
    ASSERT_TRUE(waitEvents([&] { return !connected.empty(); }));
    EXPECT_EQ(seen([&] { return connected[0]; }), address);
    const std::string packet = "0123456789ABCDEF";
    ASSERT_EQ(::send(fd, packet.data(), packet.size(), 0), static_cast<ssize_t>(packet.size()));
    ASSERT_TRUE(waitEvents([&] { return !arrivals.empty(); }));
    EXPECT_EQ(seen([&] { return arrivals[0]; }), std::make_pair(address, packet));
    server.send(address, "loginin", 1);
    EXPECT_EQ(drain(fd, 7, 3000), "loginin");
    server.send("10.9.9.9:1", "nobody", 1);  // unknown address: ignored
    ::close(fd);
    ASSERT_TRUE(waitEvents([&] { return !left.empty(); }));
    EXPECT_EQ(seen([&] { return left; }), std::vector<std::string>{address});
    EXPECT_TRUE(server.clients().empty());
}

TEST_F(TcpServerTest, DisconnectDeliversTheLastReplyThenCloses) {
    int fd = rawClient();
    ASSERT_TRUE(waitEvents([&] { return !connected.empty(); }));
    const std::string address = seen([&] { return connected[0]; });
    server.send(address, "\xC3\xDC\xC2\xEB\xB4\xED\xCE\xF3", 1);
    server.disconnect(address);
    EXPECT_EQ(drain(fd, 8, 3000), "\xC3\xDC\xC2\xEB\xB4\xED\xCE\xF3");
    char c;
    EXPECT_TRUE(waitFor([&] { return ::recv(fd, &c, 1, MSG_DONTWAIT) == 0; }, 3000));
    EXPECT_TRUE(waitEvents([&] { return left.size() == 1; }));
    ::close(fd);
}

TEST_F(TcpServerTest, ReplyNotTakenWithinItsWaitIsDroppedWithoutBlocking) {
    int fd = rawClient(4096);
    ASSERT_TRUE(waitEvents([&] { return !connected.empty(); }));
    const std::string address = seen([&] { return connected[0]; });
    // More than the kernel takes for a peer that does not read.
    const std::string blob(16 << 20, 'b');
    const auto before = std::chrono::steady_clock::now();
    server.send(address, blob, 5);
    server.send(address, "second", 1);  // queued behind the blob
    // The caller is not held while the peer does not read.
    EXPECT_LT(std::chrono::steady_clock::now() - before, std::chrono::seconds(1));
    std::this_thread::sleep_for(std::chrono::milliseconds(1300));  // "second" is past its wait now
    server.send(address, "third", 5);
    const std::string got = drain(fd, blob.size() + 5, 20000);
    ASSERT_EQ(got.size(), blob.size() + 5);
    EXPECT_EQ(got.substr(blob.size()), "third");
    ::close(fd);
}

TEST_F(TcpServerTest, PortInUseMovesOnAndAChangeNeverStaysOnTheCurrentPort) {
    PortHolder holder;
    ASSERT_NE(holder.port, 0);
    NetLoop otherLoop;
    TcpServer other(otherLoop, [](std::function<void()> f) { f(); });
    auto choice = other.listen(holder.port);
    ASSERT_TRUE(choice.bound) << choice.failure;
    EXPECT_GT(choice.port, holder.port);
    EXPECT_EQ(other.port(), choice.port);
    // Asked for the port it listens on, it moves on, as a probe finds that port taken.
    auto again = other.listen(choice.port);
    ASSERT_TRUE(again.bound) << again.failure;
    EXPECT_GT(again.port, choice.port);
    EXPECT_EQ(other.port(), again.port);
}

TEST_F(TcpServerTest, PortChangeKeepsClientsAndAFailedChangeKeepsTheOldPort) {
    int phone = rawClient();
    ASSERT_TRUE(waitEvents([&] { return connected.size() == 1; }, 2000));
    const int old = port;

    auto moved = server.listen(korvel::testsupport::freeLoopbackPort());
    ASSERT_TRUE(moved.bound) << moved.failure;
    EXPECT_NE(server.port(), old);
    // The phone connected before the change is still served.
    server.send(seen([&] { return connected[0]; }), "loginin", 1);
    EXPECT_EQ(drain(phone, 7, 2000), "loginin");
    ::close(phone);

    // No port from 65535 up can be bound: the program stays reachable.
    PortHolder holder(65535);  // when 65535 is taken already, by anyone, the same holds
    const int before = server.port();
    auto failed = server.listen(65535);
    EXPECT_FALSE(failed.bound);
    EXPECT_EQ(failed.port, 65535);
    EXPECT_FALSE(failed.failure.empty());
    EXPECT_TRUE(server.isListening());
    EXPECT_EQ(server.port(), before);
}

TEST_F(TcpServerTest, ShutdownFlushesRepliesAndClosesEveryClient) {
    int a = rawClient();
    int b = rawClient();
    ASSERT_TRUE(waitEvents([&] { return connected.size() == 2; }));
    for (const std::string& c : seen([&] { return connected; })) server.send(c, "loginout", 1);
    bool done = false;
    server.shutdown(1000, [&] { done = true; });
    EXPECT_EQ(drain(a, 8, 3000), "loginout");
    EXPECT_EQ(drain(b, 8, 3000), "loginout");
    EXPECT_TRUE(waitEvents([&] { return done; }));
    EXPECT_FALSE(server.isListening());
    EXPECT_EQ(seen([&] { return left.size(); }), 2u);
    ::close(a);
    ::close(b);
}

TEST_F(TcpServerTest, BeginningsAreHeldAndJoinedWhileWholePacketsAndNonsenseGoAtOnce) {
    server.setPacketReaders(angleReaders, longWaits());
    struct Case {
        const char* name;
        std::vector<std::string> writes;
        std::vector<std::string> arrivals;
    };
    const Case cases[] = {
        {"split packet is joined", {"<ab", "cd>"}, {"<abcd>"}},
        {"packet in three reads", {"<a", "b", "c>"}, {"<abc>"}},
        {"whole packet", {"<xyz>"}, {"<xyz>"}},
        {"bytes that cannot be a packet", {"x!"}, {"x!"}},
        {"new packet after a beginning", {"<ab", "<cd>"}, {"<ab", "<cd>"}},
        {"new beginning after a beginning", {"<ab", "<cd", "e>"}, {"<ab", "<cde>"}},
        {"nonsense after a beginning", {"<ab", "x!"}, {"<ab", "x!"}},
        {"two packets in one read", {"<ab><cd>"}, {"<ab>", "<cd>"}},
        {"a packet and a beginning", {"<ab><c", "d>"}, {"<ab>", "<cd>"}},
        {"a beginning completed with the next packet", {"<a", "b><cd>"}, {"<ab>", "<cd>"}},
        {"a packet and nonsense", {"<ab>x!"}, {"<ab>x!"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        int fd = rawClient();
        const std::string address = localAddress(fd);
        sendApart(fd, c.writes);
        EXPECT_TRUE(waitArrivals(address, c.arrivals.size()));
        EXPECT_EQ(arrivalsFrom(address), c.arrivals);
        ::close(fd);
    }
}

TEST_F(TcpServerTest, HeldBytesGoAsTheyAreWhenTheWaitEnds) {
    PacketHolding holding = longWaits();
    holding.gap = std::chrono::milliseconds(100);
    server.setPacketReaders(angleReaders, holding);
    int fd = rawClient();
    const std::string address = localAddress(fd);
    sendAll(fd, "<ab");
    ASSERT_TRUE(waitArrivals(address, 1));
    // The wait is over: the rest is a read of its own.
    sendAll(fd, "cd>");
    ASSERT_TRUE(waitArrivals(address, 2));
    EXPECT_EQ(arrivalsFrom(address), (std::vector<std::string>{"<ab", "cd>"}));
    ::close(fd);
}

TEST_F(TcpServerTest, ABeginningThatKeepsGrowingGoesAtTheLimit) {
    PacketHolding holding;
    holding.gap = std::chrono::seconds(2);
    holding.limit = std::chrono::milliseconds(300);
    server.setPacketReaders(angleReaders, holding);
    int fd = rawClient();
    const std::string address = localAddress(fd);
    std::vector<std::string> writes{"<"};
    writes.resize(20, "a");
    sendApart(fd, writes);
    ::close(fd);
    ASSERT_TRUE(waitEvents([&] { return !left.empty(); }));
    const std::vector<std::string> got = arrivalsFrom(address);
    ASSERT_FALSE(got.empty());
    std::string all;
    for (const std::string& b : got) all += b;
    EXPECT_EQ(all, "<" + std::string(19, 'a'));
    // Reads kept coming within the gap, yet the beginning went before the end.
    EXPECT_LT(got[0].size(), all.size());
    EXPECT_EQ(got[0][0], '<');
}

TEST_F(TcpServerTest, HoldingStopsAtItsCaps) {
    PacketHolding holding = longWaits();
    holding.cap = 1000;
    holding.totalCap = 1500;
    server.setPacketReaders(angleReaders, holding);
    const std::string overCap = "<" + std::string(1200, 'a');
    const std::string b1 = "<" + std::string(800, 'b');
    const std::string b2 = std::string(300, 'b');
    const std::string overTotal = "<" + std::string(800, 'c');
    int a = rawClient();
    int b = rawClient();
    int c = rawClient();
    // Sent in one write, read in one or more: past the cap it goes as it is.
    sendAll(a, overCap);
    EXPECT_TRUE(waitFor(
        [&] {
            std::string all;
            for (const std::string& x : arrivalsFrom(localAddress(a))) all += x;
            return all == overCap;
        },
        3000));
    sendAll(b, b1);  // held: within both caps
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    sendAll(c, overTotal);  // with b's, past what all may hold together
    ASSERT_TRUE(waitArrivals(localAddress(c), 1));
    EXPECT_EQ(arrivalsFrom(localAddress(c)), std::vector<std::string>{overTotal});
    sendAll(b, b2);  // joined with what b holds, past b's cap
    ASSERT_TRUE(waitArrivals(localAddress(b), 1));
    EXPECT_EQ(arrivalsFrom(localAddress(b)), std::vector<std::string>{b1 + b2});
    ::close(a);
    ::close(b);
    ::close(c);
}

TEST_F(TcpServerTest, HeldBytesGoBeforeTheConnectionEnds) {
    server.setPacketReaders(angleReaders, longWaits());
    const std::vector<std::string> expected{"data <ab", "left"};
    const std::function<void(int, const std::string&)> closings[] = {
        [](int fd, const std::string&) { ::close(fd); },
        [this](int, const std::string& address) { server.disconnect(address); },
        [this](int, const std::string&) { server.shutdown(1000, [] {}); },
    };
    for (const auto& closeIt : closings) {
        seen([&] {
            order.clear();
            return 0;
        });
        int fd = rawClient();
        const std::string address = localAddress(fd);
        ASSERT_TRUE(waitEvents([&] {
            return std::find(connected.begin(), connected.end(), address) != connected.end();
        }));
        sendAll(fd, "<ab");
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        closeIt(fd, address);
        EXPECT_TRUE(waitEvents([&] { return order.size() >= expected.size(); }));
        EXPECT_EQ(seen([&] { return order; }), expected);
        ::close(fd);
    }
}

// While the receiver has not taken what was posted, the connection is not
// read: a peer that writes without a pause fills its own socket, not the
// receiver's memory; once the receiver catches up, everything arrives.
TEST_F(TcpServerTest, AConnectionIsNotReadWhileItsPostedBytesWait) {
    seen([&] { return holdEvents = true; });
    int fd = rawClient();
    ASSERT_EQ(::fcntl(fd, F_SETFL, O_NONBLOCK), 0);
    const std::string chunk(64 * 1024, 'z');
    const size_t most = 1024 * chunk.size();
    size_t written = 0;
    while (written < most) {
        const ssize_t n = ::send(fd, chunk.data(), chunk.size(), MSG_NOSIGNAL);
        if (n > 0) {
            written += static_cast<size_t>(n);
            continue;
        }
        ASSERT_TRUE(errno == EAGAIN || errno == EWOULDBLOCK) << errno;
        pollfd p{fd, POLLOUT, 0};
        if (::poll(&p, 1, 500) == 0) break;  // no room made: the server stopped reading
    }
    EXPECT_LT(written, most);
    releaseEvents();
    size_t arrived = 0;
    EXPECT_TRUE(waitEvents(
        [&] {
            arrived = 0;
            for (const auto& [a, b] : arrivals) arrived += b.size();
            return arrived == written;
        },
        10000));
    EXPECT_EQ(arrived, written);
    ::close(fd);
}
