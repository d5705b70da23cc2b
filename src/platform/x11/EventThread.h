#pragma once
// A thread that owns one X connection: it handles the connection's events
// and runs tasks other threads hand it, so only this thread touches Xlib on
// that connection.
#include <X11/Xlib.h>

#include <functional>
#include <mutex>
#include <thread>

#include "platform/threads/TaskInbox.h"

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
        return inbox_.call(thread_, std::move(task));
    }

    // Runs `task` on the thread later.
    void post(std::function<void()> task) { inbox_.post(std::move(task)); }

private:
    void run();

    Display* display_;
    std::function<void(XEvent&)> onEvent_;
    TaskInbox inbox_;
    std::mutex mutex_;
    bool stopping_ = false;
    std::thread thread_;
};

}  // namespace korvel::platform
