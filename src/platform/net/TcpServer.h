#pragma once
// The TCP server component: listens on every IPv4 address of the computer and
// raises its three events (client connected, data arrived, client left) on the
// thread that owns it, the UI thread. All bytes readable at one read event are
// one arrival. Clients are named by their sender address "a.b.c.d:port".
//
// Sends never block: a reply is written at once when the connection has nothing
// pending, else queued; a queued reply that the peer has not made room for
// within its send wait is dropped.
#include <QObject>
#include <QTcpServer>
#include <chrono>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "link/LinkPorts.h"
#include "link/PortChoice.h"

class QTcpSocket;

namespace korvel::platform {

class TcpServer : public QObject, public link::LinkTransport {
    Q_OBJECT
public:
    explicit TcpServer(QObject* parent = nullptr);
    ~TcpServer() override;

    // Listens on the first port from `wanted` that can be bound (a one-digit
    // port starts at 111; in use: next port; needs privilege: port + 10000).
    // Listening already on the result does nothing; a new port replaces the
    // old listening socket (connected clients stay); when no port can be
    // bound the old listening socket stays. The result says which port
    // or why none could be bound.
    link::PortChoice listen(int wanted);
    bool isListening() const { return server_ && server_->isListening(); }
    int port() const { return isListening() ? server_->serverPort() : 0; }

    void send(const std::string& address, const std::string& bytes, int waitSeconds) override;
    void disconnect(const std::string& address) override;

    std::vector<std::string> clients() const;

    // Stops listening, writes what is queued and closes every connection
    // gently; `done` runs once all are closed, or after `waitMs` at the latest
    // (stragglers are cut off then).
    void shutdown(int waitMs, std::function<void()> done);

signals:
    void clientConnected(const std::string& address);
    void dataArrived(const std::string& address, const std::string& bytes);
    void clientLeft(const std::string& address);

private:
    using Clock = std::chrono::steady_clock;
    struct Pending {
        QByteArray bytes;
        Clock::time_point deadline;
    };
    struct Connection {
        QTcpSocket* socket = nullptr;
        std::string address;
        std::deque<Pending> queue;
    };

    void onNewConnection();
    void onReadyRead(QTcpSocket* socket);
    void onDisconnected(QTcpSocket* socket);
    void pump(Connection& c);
    void closeGently(Connection& c, int abortAfterMs);
    Connection* find(const std::string& address);
    void checkShutdownDone();

    std::unique_ptr<QTcpServer> server_;
    std::unordered_map<std::string, std::unique_ptr<Connection>> connections_;
    std::unordered_map<QTcpSocket*, std::string> addressOf_;
    std::function<void()> shutdownDone_;
};

// "a.b.c.d:port" of a connected socket; empty when the peer is not IPv4.
std::string senderAddress(const QTcpSocket& socket);

}  // namespace korvel::platform
