#include "platform/desktop/SingleInstance.h"

#include <QDir>
#include <QLocalSocket>
#include <QStandardPaths>

namespace korvel::platform {

namespace {
constexpr char kRequest[] = "show\n";
constexpr char kAnswer[] = "ok\n";
}  // namespace

SingleInstance::SingleInstance(QString name, QObject* parent)
    : QObject(parent), name_(std::move(name)) {}

SingleInstance::~SingleInstance() = default;

QString SingleInstance::defaultName() {
    const QByteArray forced = qgetenv("KORVEL_INSTANCE_NAME");
    if (!forced.isEmpty()) return QString::fromLocal8Bit(forced);
    QString user = qEnvironmentVariable("USER");
    if (user.isEmpty()) user = QStringLiteral("user");
    return QStringLiteral("korvel-") + user;
}

// Both live in the user's runtime folder (private to the user), not in the
// shared temporary folder.
static QString runtimeFile(const QString& fileName) {
    QString dir = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (dir.isEmpty()) dir = QDir::tempPath();
    return QDir(dir).filePath(fileName);
}

QString SingleInstance::lockPath() const { return runtimeFile(name_ + QStringLiteral(".lock")); }

QString SingleInstance::socketPath() const {
    return runtimeFile(name_ + QStringLiteral(".socket"));
}

bool SingleInstance::acquire() {
    lock_ = std::make_unique<QLockFile>(lockPath());
    lock_->setStaleLockTime(0);  // a lock whose process is gone is taken over at once
    if (!lock_->tryLock(0)) {
        lock_.reset();
        return false;
    }
    server_ = std::make_unique<QLocalServer>();
    server_->setSocketOptions(QLocalServer::UserAccessOption);
    // We hold the lock, so a socket left behind by a crashed run is ours to remove.
    QLocalServer::removeServer(socketPath());
    if (!server_->listen(socketPath())) {
        // Later starts cannot reach us; we still are the one instance.
        qWarning("single instance: cannot listen on %s: %s", qPrintable(name_),
                 qPrintable(server_->errorString()));
        return true;
    }
    connect(server_.get(), &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket* s = server_->nextPendingConnection()) {
            connect(s, &QLocalSocket::disconnected, s, &QObject::deleteLater);
            connect(s, &QLocalSocket::readyRead, this, [this, s] {
                if (!s->canReadLine()) return;
                const QByteArray line = s->readLine();
                if (line == kRequest) {
                    s->write(kAnswer);
                    s->flush();
                    emit activationRequested();
                }
                s->disconnectFromServer();
            });
        }
    });
    return true;
}

bool SingleInstance::notifyRunning(int timeoutMs) const {
    QLocalSocket socket;
    socket.connectToServer(socketPath());
    if (!socket.waitForConnected(timeoutMs)) return false;
    socket.write(kRequest);
    if (!socket.waitForBytesWritten(timeoutMs)) return false;
    while (!socket.canReadLine()) {
        if (!socket.waitForReadyRead(timeoutMs)) return false;
    }
    return socket.readLine() == kAnswer;
}

}  // namespace korvel::platform
