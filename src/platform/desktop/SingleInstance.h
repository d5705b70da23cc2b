#pragma once
// One running program per user: the first start holds a lock file and listens on a
// local socket; a later start finds the lock taken, asks the first to come forward
// through the socket and ends.
#include <QLocalServer>
#include <QLockFile>
#include <QObject>
#include <QString>
#include <memory>

namespace korvel::platform {

class SingleInstance : public QObject {
    Q_OBJECT
public:
    // `name` names both the lock file (in the runtime folder) and the local socket.
    explicit SingleInstance(QString name = defaultName(), QObject* parent = nullptr);
    ~SingleInstance() override;

    // True when this process is the first instance: the lock is held for the rest of
    // the run and later starts reach activationRequested(). False when another holds it.
    bool acquire();

    // Asks the running instance to come forward. True when it took the request.
    bool notifyRunning(int timeoutMs = 1000) const;

    // "korvel-<user>", or the environment variable KORVEL_INSTANCE_NAME when set
    // (tests use it so they never meet a user's running program).
    static QString defaultName();

    QString lockPath() const;
    QString socketPath() const;

signals:
    // A later start asked this instance to come forward (on this object's thread).
    void activationRequested();

private:
    QString name_;
    std::unique_ptr<QLockFile> lock_;
    std::unique_ptr<QLocalServer> server_;
};

}  // namespace korvel::platform
