#pragma once
// A thread that owns one X connection: it handles the connection's events
// and runs tasks other threads hand it, so only this thread touches Xlib on
// that connection.
#include <X11/Xlib.h>

#include <functional>
#include <future>
#include <mutex>
#include <thread>
#include <vector>

namespace korvel::platform {

class EventThread {
public:
    // `onEvent` runs on the thread for every event of `display`.
    EventThread(Display* display, std::function<void(XEvent&)> onEvent);
    ~EventThread();  // stops the thread; the connection stays open
    EventThread(const EventThread&) = delete;
    EventThread& operator=(const EventThread&) = delete;

    // Runs `task` on the thread and waits for it.
    template <typename F>
    auto call(F task) -> decltype(task()) {
        if (std::this_thread::get_id() == thread_.get_id()) return task();
        std::packaged_task<decltype(task())()> packaged(std::move(task));
        auto result = packaged.get_future();
        post([&packaged] { packaged(); });
        return result.get();
    }

    // Runs `task` on the thread later.
    void post(std::function<void()> task);

private:
    void run();
    void wake();

    Display* display_;
    std::function<void(XEvent&)> onEvent_;
    int pipe_[2] = {-1, -1};
    std::mutex mutex_;
    std::vector<std::function<void()>> tasks_;
    bool stopping_ = false;
    std::thread thread_;
};

}  // namespace korvel::platform
