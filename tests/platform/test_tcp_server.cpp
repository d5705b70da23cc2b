// The TCP server component on real loopback sockets, its network loop on a
// thread of its own; events are recorded on that thread under a lock.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <mutex>
#include <thread>

#include "platform/net/NetLoop.h"
#include "platform/net/TcpServer.h"
#include "support/FreePort.h"

using korvel::platform::NetLoop;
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
            [this](const std::string& a, const std::string& b) { arrivals.emplace_back(a, b); },
            [this](const std::string& a) { left.push_back(a); },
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
        if (receiveBuffer > 0) setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &receiveBuffer, sizeof receiveBuffer);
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
                while ((n = ::recv(fd, buf, sizeof buf, MSG_DONTWAIT)) > 0) got.append(buf, static_cast<size_t>(n));
                return got.size() >= want;
            },
            ms);
        return got;
    }

    std::mutex mutex;
    NetLoop loop;
    TcpServer server{loop, [this](std::function<void()> f) {
                         std::lock_guard<std::mutex> guard(mutex);
                         f();
                     }};
    int port = 0;
    std::vector<std::string> connected, left;
    std::vector<std::pair<std::string, std::string>> arrivals;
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
