#pragma once
// One thread that runs jobs strictly in the order they were handed in.
// Callers return at once; the destructor runs what is still queued, then stops.
#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

namespace korvel::input {

class OrderedWorker {
public:
    OrderedWorker();
    ~OrderedWorker();
    OrderedWorker(const OrderedWorker&) = delete;
    OrderedWorker& operator=(const OrderedWorker&) = delete;

    void post(std::function<void()> job);

    // Waits until every job handed in so far has run; false on time-out.
    bool waitIdle(std::chrono::milliseconds limit);

    bool onWorkerThread() const { return std::this_thread::get_id() == thread_.get_id(); }

private:
    void run();

    std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable idle_;
    std::deque<std::function<void()>> jobs_;
    bool busy_ = false;
    bool stopping_ = false;
    std::thread thread_;
};

}  // namespace korvel::input
