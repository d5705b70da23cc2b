#include "receiver/QueueExecutor.h"

#include <limits>

namespace korvel::receiver {

void QueueExecutor::post(std::function<void()> f) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        queue_.push_back({posts_++, std::move(f)});
    }
    posted_.notify_one();
}

std::function<void()> QueueExecutor::next(uint64_t before) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (stopped_ || queue_.empty() || queue_.front().number >= before) return nullptr;
    std::function<void()> f = std::move(queue_.front().f);
    queue_.pop_front();
    return f;
}

void QueueExecutor::servePending() {
    if (!onThread()) return;
    uint64_t before = 0;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        before = posts_;
    }
    // What is posted meanwhile waits for the next pass: a flood of posts
    // cannot keep the long work from going on.
    while (std::function<void()> f = next(before)) f();
}

void QueueExecutor::run() {
    for (;;) {
        {
            std::unique_lock<std::mutex> lock(mutex_);
            posted_.wait(lock, [this] { return stopped_ || !queue_.empty(); });
        }
        if (std::function<void()> f = next(std::numeric_limits<uint64_t>::max())) f();
        std::lock_guard<std::mutex> lock(mutex_);
        if (stopped_) return;
    }
}

void QueueExecutor::stop() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stopped_ = true;
    }
    posted_.notify_all();
}

}  // namespace korvel::receiver
