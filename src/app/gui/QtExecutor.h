#pragma once
// The receiver's thread in the window: the UI thread of `context`. Posted work
// is queued to Qt's event loop and dropped if `context` goes first.
#include <QCoreApplication>
#include <QObject>
#include <QThread>

#include "receiver/Executor.h"

namespace korvel::app {

class QtExecutor final : public receiver::Executor {
public:
    explicit QtExecutor(QObject* context) : context_(context) {}
    void post(std::function<void()> f) override {
        QMetaObject::invokeMethod(context_, std::move(f), Qt::QueuedConnection);
    }
    bool onThread() const override { return QThread::currentThread() == context_->thread(); }
    void servePending() override { QCoreApplication::processEvents(); }

private:
    QObject* context_;
};

}  // namespace korvel::app
