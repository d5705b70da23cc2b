#include "platform/win32/MessageThread.h"

namespace korvel::platform {
namespace {

constexpr UINT kRunTasks = WM_APP + 1;
constexpr UINT kClose = WM_APP + 2;
constexpr wchar_t kClassName[] = L"KorvelMessageThread";

void registerClass() {
    static const bool registered = [] {
        WNDCLASSEXW wc{};
        wc.cbSize = sizeof wc;
        wc.lpfnWndProc = DefWindowProcW;  // replaced per window in WM_NCCREATE
        wc.hInstance = GetModuleHandleW(nullptr);
        wc.lpszClassName = kClassName;
        return RegisterClassExW(&wc) != 0;
    }();
    (void)registered;
}

}  // namespace

MessageThread::MessageThread(Handler handler) : handler_(std::move(handler)) {
    registerClass();
    std::promise<HWND> created;
    auto ready = created.get_future();
    thread_ = std::thread([this, &created] { run(created); });
    window_ = ready.get();
}

MessageThread::~MessageThread() {
    if (window_) PostMessageW(window_, kClose, 0, 0);
    if (thread_.joinable()) thread_.join();
}

void MessageThread::run(std::promise<HWND>& created) {
    HWND window = CreateWindowExW(0, kClassName, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                                  GetModuleHandleW(nullptr), nullptr);
    if (window) {
        SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
        SetWindowLongPtrW(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&windowProc));
    }
    created.set_value(window);
    if (!window) return;
    MSG msg;
    while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
    runTasks();  // nobody waits forever on a task handed in at the end
}

void MessageThread::post(std::function<void()> task) {
    if (!window_) return task();  // no thread to run it on; callers check window() first
    {
        std::lock_guard lock(mutex_);
        tasks_.push_back(std::move(task));
    }
    PostMessageW(window_, kRunTasks, 0, 0);
}

void MessageThread::runTasks() {
    for (;;) {
        std::function<void()> task;
        {
            std::lock_guard lock(mutex_);
            if (tasks_.empty()) return;
            task = std::move(tasks_.front());
            tasks_.pop_front();
        }
        task();
    }
}

LRESULT CALLBACK MessageThread::windowProc(HWND window, UINT message, WPARAM wParam,
                                           LPARAM lParam) {
    auto* self = reinterpret_cast<MessageThread*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    if (!self) return DefWindowProcW(window, message, wParam, lParam);
    switch (message) {
        case kRunTasks:
            self->runTasks();
            return 0;
        case kClose:
            DestroyWindow(window);
            return 0;
        case WM_DESTROY:
            if (self->handler_) self->handler_(window, message, wParam, lParam);
            PostQuitMessage(0);
            return 0;
        default:
            break;
    }
    if (self->handler_) {
        if (auto result = self->handler_(window, message, wParam, lParam)) return *result;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

}  // namespace korvel::platform
