#include "platform/win32/ConsoleStop.h"

#include <windows.h>

#include <mutex>

namespace korvel::platform {
namespace {

// One handler per process: the system calls a plain function.
std::mutex g_mutex;
std::function<void()> g_requestStop;
HANDLE g_finished = nullptr;  // manual-reset event, set by finished()

constexpr DWORD kCloseWaitMs = 4500;  // the system waits about 5 s after a close

BOOL WINAPI onConsoleEvent(DWORD event) {
    std::function<void()> request;
    {
        std::lock_guard lock(g_mutex);
        request = g_requestStop;
    }
    if (!request) return FALSE;
    request();
    switch (event) {
        case CTRL_C_EVENT:
        case CTRL_BREAK_EVENT:
            return TRUE;
        case CTRL_CLOSE_EVENT:
        case CTRL_LOGOFF_EVENT:
        case CTRL_SHUTDOWN_EVENT:
            // Returning lets the system end the process at once.
            WaitForSingleObject(g_finished, kCloseWaitMs);
            return TRUE;
        default:
            return FALSE;
    }
}

}  // namespace

ConsoleStop::ConsoleStop(std::function<void()> requestStop) {
    std::lock_guard lock(g_mutex);
    if (!g_finished) g_finished = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    ResetEvent(g_finished);
    g_requestStop = std::move(requestStop);
    installed_ = SetConsoleCtrlHandler(&onConsoleEvent, TRUE) != 0;
}

ConsoleStop::~ConsoleStop() {
    SetConsoleCtrlHandler(&onConsoleEvent, FALSE);
    std::lock_guard lock(g_mutex);
    g_requestStop = nullptr;
    if (g_finished) SetEvent(g_finished);
}

void ConsoleStop::finished() {
    std::lock_guard lock(g_mutex);
    if (g_finished) SetEvent(g_finished);
}

}  // namespace korvel::platform
