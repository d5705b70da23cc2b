// The TCP server component on a real loopback socket and a Qt event loop.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <QTimer>
#include <memory>

#include "platform/net/TcpServer.h"

using korvel::platform::TcpServer;

namespace {

class TcpServerTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        static int argc = 1;
        static char name[] = "test_platform_net";
        static char* argv[] = {name, nullptr};
        if (!QCoreApplication::instance()) app_ = new QCoreApplication(argc, argv);
    }

    void SetUp() override {
        QObject::connect(&server, &TcpServer::clientConnected,
                         [this](const std::string& a) { connected.push_back(a); });
        QObject::connect(
            &server, &TcpServer::dataArrived,
            [this](const std::string& a, const std::string& b) { arrivals.emplace_back(a, b); });
        QObject::connect(&server, &TcpServer::clientLeft,
                         [this](const std::string& a) { left.push_back(a); });
        auto choice = server.listen(freePort());
        ASSERT_TRUE(choice.bound) << choice.failure;
        port = choice.port;
    }

    static int freePort() {
        QTcpServer probe;
        probe.listen(QHostAddress::LocalHost, 0);
        return probe.serverPort();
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

    // Everything the peer can read until it has `want` bytes or `ms` passed,
    // letting the server's event loop run meanwhile.
    static std::string drain(int fd, size_t want, int ms) {
        std::string got;
        char buf[65536];
        (void)QTest::qWaitFor(
            [&] {
                ssize_t n;
                while ((n = ::recv(fd, buf, sizeof buf, MSG_DONTWAIT)) > 0)
                    got.append(buf, static_cast<size_t>(n));
                return got.size() >= want;
            },
            ms);
        return got;
    }

    static QCoreApplication* app_;
    TcpServer server;
    int port = 0;
    std::vector<std::string> connected, left;
    std::vector<std::pair<std::string, std::string>> arrivals;
};
QCoreApplication* TcpServerTest::app_ = nullptr;

}  // namespace

TEST_F(TcpServerTest, EventsCarryTheSenderAddressAndOneReadIsOnePacket) {
    int fd = rawClient();
    const std::string address = localAddress(fd);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !connected.empty(); }, 3000));
    EXPECT_EQ(connected[0], address);
    const std::string packet = "0123456789ABCDEF";
    ASSERT_EQ(::send(fd, packet.data(), packet.size(), 0), static_cast<ssize_t>(packet.size()));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !arrivals.empty(); }, 3000));
    EXPECT_EQ(arrivals[0], std::make_pair(address, packet));
    server.send(address, "loginin", 1);
    EXPECT_EQ(drain(fd, 7, 3000), "loginin");
    server.send("10.9.9.9:1", "nobody", 1);  // unknown address: ignored
    ::close(fd);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !left.empty(); }, 3000));
    EXPECT_EQ(left, std::vector<std::string>{address});
    EXPECT_TRUE(server.clients().empty());
}

TEST_F(TcpServerTest, DisconnectDeliversTheLastReplyThenCloses) {
    int fd = rawClient();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !connected.empty(); }, 3000));
    const std::string address = connected[0];
    server.send(address, "\xC3\xDC\xC2\xEB\xB4\xED\xCE\xF3", 1);
    server.disconnect(address);
    EXPECT_EQ(drain(fd, 8, 3000), "\xC3\xDC\xC2\xEB\xB4\xED\xCE\xF3");
    char c;
    EXPECT_TRUE(QTest::qWaitFor([&] { return ::recv(fd, &c, 1, MSG_DONTWAIT) == 0; }, 3000));
    EXPECT_TRUE(QTest::qWaitFor([&] { return left.size() == 1; }, 3000));
    ::close(fd);
}

TEST_F(TcpServerTest, ReplyNotTakenWithinItsWaitIsDroppedWithoutBlocking) {
    int fd = rawClient(4096);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !connected.empty(); }, 3000));
    const std::string address = connected[0];
    // More than the kernel takes for a peer that does not read.
    const std::string blob(16 << 20, 'b');
    server.send(address, blob, 5);
    server.send(address, "second", 1);  // queued behind the blob
    // The event loop keeps running while the peer does not read.
    bool timerRan = false;
    QTimer::singleShot(50, [&] { timerRan = true; });
    EXPECT_TRUE(QTest::qWaitFor([&] { return timerRan; }, 3000));
    QTest::qWait(1300);  // "second" is past its wait now
    server.send(address, "third", 5);
    const std::string got = drain(fd, blob.size() + 5, 20000);
    ASSERT_EQ(got.size(), blob.size() + 5);
    EXPECT_EQ(got.substr(blob.size()), "third");
    ::close(fd);
}

TEST_F(TcpServerTest, PortInUseMovesOnAndTheSamePortStays) {
    QTcpServer holder;
    ASSERT_TRUE(holder.listen(QHostAddress::AnyIPv4, 0));
    TcpServer other;
    auto choice = other.listen(holder.serverPort());
    ASSERT_TRUE(choice.bound) << choice.failure;
    EXPECT_GT(choice.port, holder.serverPort());
    EXPECT_EQ(other.port(), choice.port);
    auto again = other.listen(choice.port);
    EXPECT_TRUE(again.bound);
    EXPECT_EQ(again.port, choice.port);
}

TEST_F(TcpServerTest, PortChangeKeepsClientsAndAFailedChangeKeepsTheOldPort) {
    int phone = rawClient();
    ASSERT_TRUE(QTest::qWaitFor([&] { return connected.size() == 1; }, 2000));
    const int old = port;

    auto moved = server.listen(freePort());
    ASSERT_TRUE(moved.bound) << moved.failure;
    EXPECT_NE(server.port(), old);
    // The phone connected before the change is still served.
    server.send(connected[0], "loginin", 1);
    EXPECT_EQ(drain(phone, 7, 2000), "loginin");
    ::close(phone);

    // No port from 65535 up can be bound: the program stays reachable.
    QTcpServer holder;  // when 65535 is taken already, by anyone, the same holds
    holder.listen(QHostAddress::AnyIPv4, 65535);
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
    ASSERT_TRUE(QTest::qWaitFor([&] { return connected.size() == 2; }, 3000));
    for (const std::string& c : connected) server.send(c, "loginout", 1);
    bool done = false;
    server.shutdown(1000, [&] { done = true; });
    EXPECT_EQ(drain(a, 8, 3000), "loginout");
    EXPECT_EQ(drain(b, 8, 3000), "loginout");
    EXPECT_TRUE(QTest::qWaitFor([&] { return done; }, 3000));
    EXPECT_FALSE(server.isListening());
    EXPECT_EQ(left.size(), 2u);
    ::close(a);
    ::close(b);
}
