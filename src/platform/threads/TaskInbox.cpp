#include "platform/threads/TaskInbox.h"

#include <fcntl.h>
#include <unistd.h>

namespace korvel::platform {

TaskInbox::TaskInbox() {
    if (::pipe2(pipe_, O_CLOEXEC | O_NONBLOCK) != 0) pipe_[0] = pipe_[1] = -1;
}

TaskInbox::~TaskInbox() {
    for (int fd : pipe_)
        if (fd >= 0) ::close(fd);
}

void TaskInbox::post(std::function<void()> task) {
    {
        std::lock_guard lock(mutex_);
        tasks_.push_back(std::move(task));
    }
    wake();
}

void TaskInbox::wake() {
    const char byte = 1;
    if (pipe_[1] >= 0) [[maybe_unused]]
        auto n = ::write(pipe_[1], &byte, 1);
}

void TaskInbox::runTasks() {
    // Drained first: a task posted from here on leaves a byte for the next poll.
    char buffer[64];
    while (pipe_[0] >= 0 && ::read(pipe_[0], buffer, sizeof buffer) > 0) {
    }
    std::vector<std::function<void()>> tasks;
    {
        std::lock_guard lock(mutex_);
        tasks.swap(tasks_);
    }
    for (auto& task : tasks) task();
}

}  // namespace korvel::platform
