#include "windows/TestWindow.h"

#include <cstdio>

namespace korvel::wintest {

std::wstring clipboardText() {
    std::wstring out;
    for (int i = 0; i < 50 && !OpenClipboard(nullptr); ++i) Sleep(10);
    if (HANDLE h = GetClipboardData(CF_UNICODETEXT)) {
        if (auto* p = static_cast<const wchar_t*>(GlobalLock(h))) {
            out = p;
            GlobalUnlock(h);
        }
    }
    CloseClipboard();
    return out;
}
namespace {

constexpr UINT kFocus = WM_APP + 10;
constexpr wchar_t kFrameClass[] = L"KorvelTestFrame";

LRESULT CALLBACK frameProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == kFocus) {
        SetForegroundWindow(window);
        SetActiveWindow(window);
        SetFocus(reinterpret_cast<HWND>(wParam));
        return GetFocus() == reinterpret_cast<HWND>(wParam);
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

}  // namespace

TestWindow::TestWindow(bool multiline) {
    thread_ = std::thread([this, multiline] { run(multiline); });
    std::unique_lock lock(mutex_);
    arrived_.wait_for(lock, std::chrono::seconds(20), [this] { return threadId_ != 0; });
}

TestWindow::~TestWindow() {
    if (threadId_) PostThreadMessageW(threadId_, WM_QUIT, 0, 0);
    if (thread_.joinable()) thread_.join();
}

void TestWindow::run(bool multiline) {
    MSG msg;
    PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE);  // the thread's queue exists from here
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = frameProc;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.lpszClassName = kFrameClass;
    wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
    RegisterClassExW(&wc);  // fails harmlessly when a second window registers it again
    HWND frame =
        CreateWindowExW(0, kFrameClass, L"Korvel target", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 40, 40,
                        480, 200, nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
    const DWORD style = WS_CHILD | WS_VISIBLE | WS_BORDER |
                        (multiline ? ES_MULTILINE | ES_WANTRETURN : ES_AUTOHSCROLL);
    HWND edit = frame ? CreateWindowExW(0, L"EDIT", L"", style, 10, 10, 440, 120, frame, nullptr,
                                        GetModuleHandleW(nullptr), nullptr)
                      : nullptr;
    if (edit) {
        SetWindowLongPtrW(edit, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
        editDefault_ = reinterpret_cast<WNDPROC>(
            SetWindowLongPtrW(edit, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&editProc)));
        UpdateWindow(frame);
    }
    {
        std::lock_guard lock(mutex_);
        frame_ = frame;
        edit_ = edit;
        threadId_ = GetCurrentThreadId();
    }
    arrived_.notify_all();
    while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
    if (frame) DestroyWindow(frame);
}

LRESULT CALLBACK TestWindow::editProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    auto* self = reinterpret_cast<TestWindow*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    if (message == WM_KEYDOWN || message == WM_KEYUP || message == WM_CHAR) {
        {
            std::lock_guard lock(self->mutex_);
            self->received_.push_back(
                {message, static_cast<std::uint32_t>(wParam), static_cast<std::uint32_t>(lParam)});
        }
        self->arrived_.notify_all();
    }
    return CallWindowProcW(self->editDefault_, window, message, wParam, lParam);
}

std::wstring TestWindow::text() const {
    wchar_t buffer[4096] = {};
    const LRESULT n = SendMessageW(edit_, WM_GETTEXT, 4096, reinterpret_cast<LPARAM>(buffer));
    return std::wstring(buffer, static_cast<size_t>(n));
}

std::vector<input::PostedMessage> TestWindow::received() {
    std::lock_guard lock(mutex_);
    return received_;
}

void TestWindow::clear() {
    SendMessageW(edit_, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(L""));
    std::lock_guard lock(mutex_);
    received_.clear();
}

bool TestWindow::focus() {
    return SendMessageW(frame_, kFocus, reinterpret_cast<WPARAM>(edit_), 0);
}

POINT TestWindow::editCentre() const {
    RECT r{};
    GetWindowRect(edit_, &r);
    return {(r.left + r.right) / 2, (r.top + r.bottom) / 2};
}

bool TestWindow::waitForText(const std::function<bool(const std::wstring&)>& done,
                             std::chrono::milliseconds limit) {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (!done(text())) {
        if (std::chrono::steady_clock::now() >= end) return false;
        Sleep(20);
    }
    return true;
}

bool TestWindow::waitForMessages(size_t count, std::chrono::milliseconds limit) {
    std::unique_lock lock(mutex_);
    return arrived_.wait_for(lock, limit, [&] { return received_.size() >= count; });
}

std::vector<std::string> describe(const std::vector<input::PostedMessage>& messages) {
    std::vector<std::string> out;
    for (const auto& m : messages) {
        const char* name = m.message == WM_CHAR      ? "WM_CHAR"
                           : m.message == WM_KEYDOWN ? "WM_KEYDOWN"
                           : m.message == WM_KEYUP   ? "WM_KEYUP"
                                                     : "other";
        char line[64];
        std::snprintf(line, sizeof line, "%s 0x%04X 0x%08X", name, m.wParam, m.lParam);
        out.push_back(line);
    }
    return out;
}

}  // namespace korvel::wintest
