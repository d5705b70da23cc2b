#pragma once
// The network event loop: one asio::io_context, run either by the thread that
// calls runHere() (the headless receiver, whose own thread it is) or by a
// thread of its own (the window, whose UI thread runs Qt's loop).
#include <asio/executor_work_guard.hpp>
#include <asio/io_context.hpp>
#include <atomic>
#include <functional>
#include <optional>
#include <thread>

namespace korvel::platform {

class NetLoop {
public:
    NetLoop() = default;
    ~NetLoop() { stop(); }
    NetLoop(const NetLoop&) = delete;
    NetLoop& operator=(const NetLoop&) = delete;

    asio::io_context& io() { return io_; }

    // Runs the loop on the calling thread until stop().
    void runHere();
    // Runs the loop on a thread of its own until stop().
    void startThread();
    // Ends the loop; joins its own thread. Safe to call more than once.
    void stop();

    // True on the thread that runs the loop.
    bool onLoopThread() const { return io_.get_executor().running_in_this_thread(); }
    // True while a thread of its own runs the loop: work for it from another
    // thread must be handed over rather than done in place.
    bool runsElsewhere() const { return ownThread_.load() && !onLoopThread(); }
    // Runs `f` on the loop's thread and waits for it; in place when no other
    // thread runs the loop.
    void runAndWait(const std::function<void()>& f);

private:
    mutable asio::io_context io_;
    std::optional<asio::executor_work_guard<asio::io_context::executor_type>> work_;
    std::thread thread_;
    std::atomic<bool> ownThread_{false};
};

}  // namespace korvel::platform
