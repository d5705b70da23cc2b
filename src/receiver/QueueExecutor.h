#pragma once
// The receiver's thread for a front end without an event loop of its own (the
// console): the thread that made it runs what is posted, in order, inside
// run(), until stop(). Long work on that thread (an upload batch between its
// rows) lets what waits run through servePending(), as a window's event loop
// does, so a phone's add is answered while another phone's upload is stored.
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

#include "receiver/Executor.h"

namespace korvel::receiver {

class QueueExecutor final : public Executor {
public:
    QueueExecutor() : owner_(std::this_thread::get_id()) {}

    // Any thread.
    void post(std::function<void()> f) override;
    bool onThread() const override { return std::this_thread::get_id() == owner_; }
    // Runs, in order, what was posted before this call (not what it posts).
    void servePending() override;

    // Runs posted functions until stop(); what is still queued then never runs.
    void run();
    // Ends run() once the function running now returns. Any thread.
    void stop();

private:
    // The oldest waiting function if it was posted before number `before`;
    // none once stopped.
    std::function<void()> next(uint64_t before);

    std::mutex mutex_;
    std::condition_variable posted_;
    struct Posted {
        uint64_t number;
        std::function<void()> f;
    };
    std::deque<Posted> queue_;
    uint64_t posts_ = 0;  // the number the next post gets
    bool stopped_ = false;
    std::thread::id owner_;
};

}  // namespace korvel::receiver
