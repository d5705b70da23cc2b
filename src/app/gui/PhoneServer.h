#pragma once
// The window's TCP server component `服务器1`: listens on one port on every IPv4
// address, reports connected / data / left on the UI thread, and sends replies by
// sender address ("a.b.c.d:port") without blocking.
#include <QHash>
#include <QObject>
#include <QTcpServer>
#include <string>

#include "link/LinkPorts.h"
#include "link/PortChoice.h"

class QTcpSocket;

namespace korvel::app {

class PhoneServer : public QObject, public link::LinkTransport {
    Q_OBJECT
public:
    explicit PhoneServer(QObject* parent = nullptr);
    ~PhoneServer() override;

    // Listens on `port`, closing the previous port and every connection first.
    // The same port again does nothing.
    link::BindOutcome listen(int port);
    bool isListening() const { return server_.isListening(); }
    int port() const { return server_.isListening() ? server_.serverPort() : 0; }
    QString errorText() const { return server_.errorString(); }

    void send(const std::string& address, const std::string& bytes, int waitSeconds) override;
    void disconnect(const std::string& address) override;
    // Waits up to `waitMs` for what was sent to reach the network (before the end).
    void flush(int waitMs);

signals:
    void clientConnected(const std::string& address);
    void dataArrived(const std::string& address, const std::string& bytes);
    void clientLeft(const std::string& address);

private:
    void accept();
    QTcpServer server_;
    QHash<QString, QTcpSocket*> sockets_;
};

}  // namespace korvel::app
