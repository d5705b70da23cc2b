#pragma once
// Turns SIGINT and SIGTERM into a Qt signal on the thread that owns the
// watcher: the handler only writes one byte to a pipe, which is signal-safe.
#include <QObject>

class QSocketNotifier;

namespace korvel::platform {

class SignalWatcher : public QObject {
    Q_OBJECT
public:
    explicit SignalWatcher(QObject* parent = nullptr);
    ~SignalWatcher() override;
    bool ok() const { return notifier_ != nullptr; }

signals:
    void stopRequested(int signalNumber);

private:
    QSocketNotifier* notifier_ = nullptr;
};

}  // namespace korvel::platform
