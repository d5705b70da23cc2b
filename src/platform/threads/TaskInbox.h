#pragma once
// Work other threads hand the one thread that owns a connection (X, Wayland,
// D-Bus: none of them may be used from two threads at once): queued under a
// lock, with a byte on a pipe that wakes the owner's poll.
#include <functional>
#include <future>
#include <mutex>
#include <thread>
#include <vector>

namespace korvel::platform {

class TaskInbox {
public:
    TaskInbox();
    ~TaskInbox();
    TaskInbox(const TaskInbox&) = delete;
    TaskInbox& operator=(const TaskInbox&) = delete;

    // False when no pipe could be made: posted work then waits for the
    // owner's next time-out or event.
    bool ok() const { return pipe_[0] >= 0; }
    // For the owner's poll (POLLIN): readable when work waits.
    int wakeFd() const { return pipe_[0]; }

    // Any thread: queues `task` and wakes the owner.
    void post(std::function<void()> task);
    // Any thread: wakes the owner with nothing to do (to stop it).
    void wake();
    // Owner: runs the tasks posted so far, in order.
    void runTasks();

    // Runs `task` on `owner` and waits for it; at once on the owner itself,
    // or when the owner does not run (yet).
    template <typename F>
    auto call(const std::thread& owner, F task) -> decltype(task()) {
        if (!owner.joinable() || std::this_thread::get_id() == owner.get_id()) return task();
        std::packaged_task<decltype(task())()> packaged(std::move(task));
        auto result = packaged.get_future();
        post([&packaged] { packaged(); });
        return result.get();
    }

private:
    int pipe_[2] = {-1, -1};
    std::mutex mutex_;
    std::vector<std::function<void()>> tasks_;
};

}  // namespace korvel::platform
