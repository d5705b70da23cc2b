#pragma once
// Runs a long job (an export) on a thread of its own while this thread runs
// its events, so phones are answered all the while; the caller has disabled
// what the user must not touch meanwhile.
#include <QEventLoop>
#include <QMetaObject>
#include <functional>
#include <optional>
#include <thread>

namespace korvel::app {

template <typename Result>
Result runOnWorker(const std::function<Result()>& job) {
    std::optional<Result> result;
    QEventLoop loop;
    // The quit is queued to this thread: posted before exec() starts, it still ends it.
    std::thread worker([&] {
        result = job();
        QMetaObject::invokeMethod(
            &loop, [&loop] { loop.quit(); }, Qt::QueuedConnection);
    });
    loop.exec();
    worker.join();
    return std::move(*result);
}

}  // namespace korvel::app
