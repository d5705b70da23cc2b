#include "app/win32/Win32Executor.h"

namespace korvel::app {

Win32Executor::Win32Executor() : threadId_(GetCurrentThreadId()) {}

void Win32Executor::attach(HWND window) {
    std::lock_guard lock(mutex_);
    window_ = window;
    signalled_ = false;
    if (!queue_.empty()) signal();
}

void Win32Executor::signal() {
    if (signalled_ || !window_) return;
    // A full message queue drops the message: the next post tries again.
    signalled_ = PostMessageW(window_, kRunMessage, 0, 0) != 0;
}

void Win32Executor::post(std::function<void()> f) {
    std::lock_guard lock(mutex_);
    queue_.push_back(std::move(f));
    signal();
}

bool Win32Executor::onThread() const { return GetCurrentThreadId() == threadId_; }

void Win32Executor::runNext() {
    std::function<void()> next;
    {
        std::lock_guard lock(mutex_);
        signalled_ = false;
        if (queue_.empty()) return;
        next = std::move(queue_.front());
        queue_.pop_front();
        // Before running it: a modal loop inside `next` must see the rest.
        if (!queue_.empty()) signal();
    }
    next();
}

void Win32Executor::servePending() {
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        if (msg.message == WM_QUIT) {
            PostQuitMessage(static_cast<int>(msg.wParam));  // the main loop still has to see it
            return;
        }
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
}

}  // namespace korvel::app
