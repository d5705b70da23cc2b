#include "app/win32/ChineseButtons.h"

namespace korvel::app::win32 {

namespace {

// The hook of the box being opened on this thread (one at a time per thread).
thread_local HHOOK hook = nullptr;
thread_local const ButtonTexts* pending = nullptr;

LRESULT CALLBACK relabel(int code, WPARAM wParam, LPARAM lParam) {
    const HHOOK self = hook;
    if (code == HCBT_ACTIVATE && pending) {
        const HWND box = reinterpret_cast<HWND>(wParam);
        SetDlgItemTextW(box, IDOK, pending->ok);
        SetDlgItemTextW(box, IDCANCEL, pending->cancel);
        SetDlgItemTextW(box, IDYES, pending->yes);
        SetDlgItemTextW(box, IDNO, pending->no);
        pending = nullptr;
        UnhookWindowsHookEx(hook);
        hook = nullptr;
    }
    return CallNextHookEx(self, code, wParam, lParam);
}

}  // namespace

int chineseMessageBox(HWND owner, const std::wstring& text, const std::wstring& title, UINT type,
                      const ButtonTexts& texts) {
    if (!hook) {
        pending = &texts;
        hook = SetWindowsHookExW(WH_CBT, relabel, nullptr, GetCurrentThreadId());
        if (!hook) pending = nullptr;
    }
    const int answer = MessageBoxW(owner, text.c_str(), title.c_str(), type);
    if (hook && pending == &texts) {
        // The box never activated (no desktop): the hook must not catch another window.
        UnhookWindowsHookEx(hook);
        hook = nullptr;
        pending = nullptr;
    }
    return answer;
}

namespace {
std::wstring titleOrDefault(const std::wstring& title) { return title.empty() ? L"信息：" : title; }
}  // namespace

void messageBox(HWND owner, const std::wstring& title, const std::wstring& text, UINT icon) {
    chineseMessageBox(owner, text, titleOrDefault(title), MB_OK | icon);
}

bool yesNoBox(HWND owner, const std::wstring& title, const std::wstring& text, UINT icon) {
    return chineseMessageBox(owner, text, titleOrDefault(title), MB_YESNO | MB_DEFBUTTON2 | icon) ==
           IDYES;
}

bool okCancelBox(HWND owner, const std::wstring& title, const std::wstring& text, UINT icon) {
    return chineseMessageBox(owner, text, titleOrDefault(title), MB_OKCANCEL | icon) == IDOK;
}

}  // namespace korvel::app::win32
