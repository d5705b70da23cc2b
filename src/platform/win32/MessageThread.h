#pragma once
// A thread with a message queue and a hidden message-only window of its own:
// clipboard ownership and the hot key are tied to a window and its thread,
// and their messages arrive only while that thread pumps. Other threads hand
// it tasks with call(), so only this thread touches the window.
#include <windows.h>

#include <deque>
#include <functional>
#include <future>
#include <mutex>
#include <optional>
#include <thread>

namespace korvel::platform {

class MessageThread {
public:
    // `handler` sees every message of the window first; a value it returns
    // is the message's result, none passes the message to DefWindowProcW.
    using Handler = std::function<std::optional<LRESULT>(HWND, UINT, WPARAM, LPARAM)>;

    explicit MessageThread(Handler handler);
    ~MessageThread();  // destroys the window (its last messages still reach the handler)
    MessageThread(const MessageThread&) = delete;
    MessageThread& operator=(const MessageThread&) = delete;

    HWND window() const { return window_; }  // null when it could not be made

    // Runs `task` on the thread and waits for its result.
    template <typename F>
    auto call(F task) -> decltype(task()) {
        if (std::this_thread::get_id() == thread_.get_id()) return task();
        std::packaged_task<decltype(task())()> packaged(std::move(task));
        auto result = packaged.get_future();
        post([&packaged] { packaged(); });
        return result.get();
    }

private:
    void post(std::function<void()> task);
    void run(std::promise<HWND>& created);
    void runTasks();
    static LRESULT CALLBACK windowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

    Handler handler_;
    HWND window_ = nullptr;
    std::mutex mutex_;
    std::deque<std::function<void()>> tasks_;
    std::thread thread_;
};

}  // namespace korvel::platform
