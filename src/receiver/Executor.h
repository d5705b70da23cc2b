#pragma once
// "Run this on the receiver's thread": the one thread where packets are
// handled, settings are written and the view hears of every event. In the
// window that is the UI thread; in the headless receiver it is the main thread
// running a QueueExecutor. The network loop runs on a thread of its own in both.
#include <functional>

namespace korvel::receiver {

class Executor {
public:
    virtual ~Executor() = default;
    // Runs `f` later on the receiver's thread; posted functions run in order.
    virtual void post(std::function<void()> f) = 0;
    // True on the receiver's thread.
    virtual bool onThread() const = 0;
    // Lets the thread handle what is pending, from inside long work on it
    // (an upload batch between rows). May do nothing.
    virtual void servePending() {}

    // Runs `f` on the receiver's thread and returns once it has run; in place
    // when called there.
    void runAndWait(const std::function<void()>& f);
};

}  // namespace korvel::receiver
