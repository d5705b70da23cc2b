#pragma once
#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

#include "receiver/Executor.h"

namespace korvel::testsupport {

// Runs posted work when the test pumps it, on the test's thread.
class PumpedExecutor final : public receiver::Executor {
public:
    void post(std::function<void()> f) override {
        std::lock_guard<std::mutex> lock(mutex_);
        queue_.push_back(std::move(f));
        ready_.notify_all();
    }
    bool onThread() const override { return std::this_thread::get_id() == owner_; }
    // Runs what is queued now (work of a receiver that is about to go).
    void drain() {
        for (;;) {
            std::function<void()> f;
            {
                std::lock_guard<std::mutex> lock(mutex_);
                if (queue_.empty()) return;
                f = std::move(queue_.front());
                queue_.pop_front();
            }
            f();
        }
    }
    // Runs posted work until `done` holds or `ms` passed.
    bool pumpUntil(const std::function<bool()>& done, int ms = 5000) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
        while (!done()) {
            if (std::chrono::steady_clock::now() > end) return false;
            std::function<void()> f;
            {
                // Short waits: some conditions change without posting anything.
                std::unique_lock<std::mutex> lock(mutex_);
                if (!ready_.wait_for(lock, std::chrono::milliseconds(10),
                                     [&] { return !queue_.empty(); }))
                    continue;
                f = std::move(queue_.front());
                queue_.pop_front();
            }
            f();
        }
        return true;
    }

private:
    std::thread::id owner_ = std::this_thread::get_id();
    std::mutex mutex_;
    std::condition_variable ready_;
    std::deque<std::function<void()>> queue_;
};

}  // namespace korvel::testsupport
