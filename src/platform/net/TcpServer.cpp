#include "platform/net/TcpServer.h"

#include <QHostAddress>
#include <QPointer>
#include <QTcpSocket>
#include <QTimer>

namespace korvel::platform {

std::string senderAddress(const QTcpSocket& socket) {
    bool ok = false;
    quint32 ip = socket.peerAddress().toIPv4Address(&ok);
    if (!ok) return {};
    return QHostAddress(ip).toString().toStdString() + ":" + std::to_string(socket.peerPort());
}

TcpServer::TcpServer(QObject* parent) : QObject(parent) {}

TcpServer::~TcpServer() {
    for (auto& [socket, address] : addressOf_) {
        socket->disconnect(this);
        socket->abort();
        delete socket;
    }
}

link::PortChoice TcpServer::listen(int wanted) {
    const int current = port();
    if (current && current == wanted) {
        link::PortChoice same;
        same.bound = true;
        same.port = wanted;
        return same;
    }
    // The new port is bound before the old one is let go, so a change that
    // finds no port leaves the program reachable where it was.
    auto next = std::make_unique<QTcpServer>();
    bool keepCurrent = false;
    link::PortChoice choice = link::choosePort(
        wanted,
        [&](int port) {
            if (port == current) {
                keepCurrent = true;
                return link::BindOutcome::Bound;
            }
            if (next->listen(QHostAddress::AnyIPv4, static_cast<quint16>(port)))
                return link::BindOutcome::Bound;
            switch (next->serverError()) {
                case QAbstractSocket::AddressInUseError:
                    return link::BindOutcome::InUse;
                case QAbstractSocket::SocketAccessError:
                    return link::BindOutcome::NeedsPrivilege;
                default:
                    return link::BindOutcome::Failed;
            }
        },
        [&] { return next->errorString().toStdString(); });
    if (choice.bound && !keepCurrent) {
        server_ = std::move(next);
        connect(server_.get(), &QTcpServer::newConnection, this, &TcpServer::onNewConnection);
    }
    return choice;
}

void TcpServer::onNewConnection() {
    while (QTcpSocket* socket = server_->nextPendingConnection()) {
        socket->setParent(this);  // clients outlive a listening socket replaced by a port change
        std::string address = senderAddress(*socket);
        if (address.empty() || connections_.count(address)) {
            socket->abort();
            socket->deleteLater();
            continue;
        }
        socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
        auto c = std::make_unique<Connection>();
        c->socket = socket;
        c->address = address;
        connections_[address] = std::move(c);
        addressOf_[socket] = address;
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { onReadyRead(socket); });
        connect(socket, &QTcpSocket::disconnected, this,
                [this, socket] { onDisconnected(socket); });
        connect(socket, &QTcpSocket::bytesWritten, this, [this, socket] {
            auto it = addressOf_.find(socket);
            if (it == addressOf_.end()) return;
            if (Connection* conn = find(it->second)) pump(*conn);
        });
        emit clientConnected(address);
        // Bytes may have come with the connection itself.
        if (addressOf_.count(socket) && socket->bytesAvailable() > 0) onReadyRead(socket);
    }
}

void TcpServer::onReadyRead(QTcpSocket* socket) {
    auto it = addressOf_.find(socket);
    if (it == addressOf_.end()) return;
    const std::string address = it->second;
    QByteArray bytes = socket->readAll();
    if (bytes.isEmpty()) return;
    // The handler may disconnect (and so remove) this client from inside the
    // event: nothing of it is touched afterwards.
    emit dataArrived(address, std::string(bytes.constData(), static_cast<size_t>(bytes.size())));
}

void TcpServer::onDisconnected(QTcpSocket* socket) {
    auto it = addressOf_.find(socket);
    if (it == addressOf_.end()) return;
    const std::string address = it->second;
    addressOf_.erase(it);
    connections_.erase(address);
    socket->deleteLater();
    emit clientLeft(address);
    checkShutdownDone();
}

TcpServer::Connection* TcpServer::find(const std::string& address) {
    auto it = connections_.find(address);
    return it == connections_.end() ? nullptr : it->second.get();
}

void TcpServer::pump(Connection& c) {
    const auto now = Clock::now();
    while (!c.queue.empty() && c.socket->bytesToWrite() == 0) {
        Pending p = std::move(c.queue.front());
        c.queue.pop_front();
        if (p.deadline < now) continue;  // the peer did not make room in time
        c.socket->write(p.bytes);
        c.socket->flush();
    }
}

void TcpServer::send(const std::string& address, const std::string& bytes, int waitSeconds) {
    Connection* c = find(address);
    if (!c || c->socket->state() != QAbstractSocket::ConnectedState) return;
    const auto now = Clock::now();
    while (!c->queue.empty() && c->queue.front().deadline < now) c->queue.pop_front();
    QByteArray data(bytes.data(), static_cast<qsizetype>(bytes.size()));
    if (c->queue.empty() && c->socket->bytesToWrite() == 0) {
        c->socket->write(data);
        c->socket->flush();
        return;
    }
    c->queue.push_back({std::move(data), now + std::chrono::seconds(waitSeconds)});
}

void TcpServer::closeGently(Connection& c, int abortAfterMs) {
    pump(c);
    // Whatever is still queued goes behind the bytes in flight; the abort
    // timer bounds how long a peer that does not read can hold the close.
    for (Pending& p : c.queue) c.socket->write(p.bytes);
    c.queue.clear();
    c.socket->flush();
    QPointer<QTcpSocket> socket = c.socket;
    QTimer::singleShot(abortAfterMs, this, [socket] {
        if (socket) socket->abort();
    });
    c.socket->disconnectFromHost();
}

void TcpServer::disconnect(const std::string& address) {
    if (Connection* c = find(address)) closeGently(*c, 1000);
}

std::vector<std::string> TcpServer::clients() const {
    std::vector<std::string> out;
    for (const auto& [address, c] : connections_) out.push_back(address);
    return out;
}

void TcpServer::shutdown(int waitMs, std::function<void()> done) {
    if (server_) server_->close();
    shutdownDone_ = std::move(done);
    std::vector<std::string> addresses = clients();
    for (const std::string& a : addresses)
        if (Connection* c = find(a)) closeGently(*c, waitMs);
    QTimer::singleShot(waitMs + 50, this, [this] {
        if (shutdownDone_) {
            auto done = std::move(shutdownDone_);
            shutdownDone_ = nullptr;
            done();
        }
    });
    checkShutdownDone();
}

void TcpServer::checkShutdownDone() {
    if (!shutdownDone_ || !connections_.empty()) return;
    auto done = std::move(shutdownDone_);
    shutdownDone_ = nullptr;
    // Run from the event loop, not from inside a socket's signal.
    QTimer::singleShot(0, this, std::move(done));
}

}  // namespace korvel::platform
