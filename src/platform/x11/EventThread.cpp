#include "platform/x11/EventThread.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

namespace korvel::platform {

EventThread::EventThread(Display* display, std::function<void(XEvent&)> onEvent)
    : display_(display), onEvent_(std::move(onEvent)) {
    if (::pipe2(pipe_, O_CLOEXEC | O_NONBLOCK) != 0) pipe_[0] = pipe_[1] = -1;
    thread_ = std::thread([this] { run(); });
}

EventThread::~EventThread() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake();
    thread_.join();
    if (pipe_[0] >= 0) ::close(pipe_[0]);
    if (pipe_[1] >= 0) ::close(pipe_[1]);
}

void EventThread::post(std::function<void()> task) {
    {
        std::lock_guard lock(mutex_);
        tasks_.push_back(std::move(task));
    }
    wake();
}

void EventThread::wake() {
    const char byte = 1;
    if (pipe_[1] >= 0) [[maybe_unused]]
        auto n = ::write(pipe_[1], &byte, 1);
}

void EventThread::run() {
    for (;;) {
        std::vector<std::function<void()>> tasks;
        bool stopping = false;
        {
            std::lock_guard lock(mutex_);
            tasks.swap(tasks_);
            stopping = stopping_;
        }
        for (auto& task : tasks) task();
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
        pollfd fds[2] = {{ConnectionNumber(display_), POLLIN, 0}, {pipe_[0], POLLIN, 0}};
        // The time-out only bounds the cost of a wake-up lost all the same.
        ::poll(fds, pipe_[0] >= 0 ? 2 : 1, 50);
        if (fds[1].revents & POLLIN) {
            char buf[64];
            while (::read(pipe_[0], buf, sizeof buf) > 0) {
            }
        }
    }
}

}  // namespace korvel::platform
