#pragma once
// The receiver's thread in the Windows window: the thread that made the main
// window. Posted work waits in a queue; one private message to the window at a
// time asks that thread to run the next piece, so a modal loop (a message box)
// keeps running posted work, in order, as the window's own loop does.
#include <windows.h>

#include <deque>
#include <functional>
#include <mutex>

#include "receiver/Executor.h"

namespace korvel::app {

class Win32Executor final : public receiver::Executor {
public:
    // The message the window's procedure hands to runNext().
    static constexpr UINT kRunMessage = WM_APP + 0x40;

    // The calling thread becomes the receiver's thread.
    Win32Executor();
    // Work goes to `window` from now on (work posted before waits for it).
    // Null: posted work is kept until a window is attached again.
    void attach(HWND window);

    void post(std::function<void()> f) override;
    bool onThread() const override;
    void servePending() override;

    // Runs the oldest posted piece of work; the window procedure's answer to kRunMessage.
    void runNext();

private:
    void signal();  // under mutex_

    DWORD threadId_;
    std::mutex mutex_;
    HWND window_ = nullptr;
    std::deque<std::function<void()>> queue_;
    bool signalled_ = false;  // a kRunMessage is on its way
};

}  // namespace korvel::app
