#include "app/gui/PhoneServer.h"

#include <QDeadlineTimer>
#include <QHostAddress>
#include <QTcpSocket>

namespace korvel::app {

namespace {
QString addressOf(const QTcpSocket* s) {
    QHostAddress a = s->peerAddress();
    bool ok = false;
    const quint32 v4 = a.toIPv4Address(&ok);
    const QString host = ok ? QHostAddress(v4).toString() : a.toString();
    return host + QLatin1Char(':') + QString::number(s->peerPort());
}
}  // namespace

PhoneServer::PhoneServer(QObject* parent) : QObject(parent) {
    connect(&server_, &QTcpServer::newConnection, this, &PhoneServer::accept);
}

PhoneServer::~PhoneServer() {
    // The sockets go first, quietly: their signals must not reach a half-destroyed server.
    for (QTcpSocket* s : std::as_const(sockets_)) {
        s->disconnect(this);
        delete s;
    }
    sockets_.clear();
}

link::BindOutcome PhoneServer::listen(int port) {
    if (server_.isListening() && server_.serverPort() == port) return link::BindOutcome::Bound;
    server_.close();
    for (QTcpSocket* s : std::as_const(sockets_)) s->abort();
    if (server_.listen(QHostAddress::AnyIPv4, static_cast<quint16>(port)))
        return link::BindOutcome::Bound;
    switch (server_.serverError()) {
        case QAbstractSocket::AddressInUseError: return link::BindOutcome::InUse;
        case QAbstractSocket::SocketAccessError: return link::BindOutcome::NeedsPrivilege;
        default: return link::BindOutcome::Failed;
    }
}

void PhoneServer::accept() {
    while (QTcpSocket* s = server_.nextPendingConnection()) {
        const QString address = addressOf(s);
        sockets_.insert(address, s);
        const std::string key = address.toStdString();
        connect(s, &QTcpSocket::readyRead, this, [this, s, key] {
            const QByteArray bytes = s->readAll();
            emit dataArrived(key, std::string(bytes.constData(), static_cast<size_t>(bytes.size())));
        });
        connect(s, &QTcpSocket::disconnected, this, [this, s, address, key] {
            if (sockets_.value(address) == s) sockets_.remove(address);
            s->deleteLater();
            emit clientLeft(key);
        });
        emit clientConnected(key);
        // Bytes that came with the connection are read at once.
        if (s->bytesAvailable() > 0) emit s->readyRead();
    }
}

void PhoneServer::send(const std::string& address, const std::string& bytes, int) {
    QTcpSocket* s = sockets_.value(QString::fromStdString(address));
    if (!s || s->state() != QAbstractSocket::ConnectedState) return;
    // Qt queues what the peer does not take yet; nothing here blocks.
    s->write(bytes.data(), static_cast<qint64>(bytes.size()));
}

void PhoneServer::disconnect(const std::string& address) {
    if (QTcpSocket* s = sockets_.value(QString::fromStdString(address))) s->disconnectFromHost();
}

void PhoneServer::flush(int waitMs) {
    QDeadlineTimer deadline(waitMs);
    for (QTcpSocket* s : std::as_const(sockets_)) {
        while (s->bytesToWrite() > 0 && !deadline.hasExpired())
            if (!s->waitForBytesWritten(static_cast<int>(deadline.remainingTime()))) break;
    }
}

}  // namespace korvel::app
