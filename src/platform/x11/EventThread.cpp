#include "platform/x11/EventThread.h"

#include <poll.h>

namespace korvel::platform {

EventThread::EventThread(Display* display, std::function<void(XEvent&)> onEvent)
    : display_(display), onEvent_(std::move(onEvent)) {
    thread_ = std::thread([this] { run(); });
}

EventThread::~EventThread() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    inbox_.wake();
    thread_.join();
}

void EventThread::run() {
    for (;;) {
        bool stopping = false;
        {
            std::lock_guard lock(mutex_);
            stopping = stopping_;
        }
        inbox_.runTasks();
        while (XPending(display_)) {
            XEvent event;
            XNextEvent(display_, &event);
            onEvent_(event);
        }
        XFlush(display_);
        if (stopping) return;
        // Xlib may already hold events it read while flushing; the socket
        // would not wake us for those.
        if (XEventsQueued(display_, QueuedAlready) > 0) continue;
        pollfd fds[2] = {{ConnectionNumber(display_), POLLIN, 0}, {inbox_.wakeFd(), POLLIN, 0}};
        // The time-out only bounds the cost of a wake-up lost all the same.
        ::poll(fds, inbox_.ok() ? 2 : 1, 50);
    }
}

}  // namespace korvel::platform
