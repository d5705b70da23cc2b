#include "app/win32/Tray.h"

#include <shellapi.h>

#include "app/win32/WindowIds.h"

namespace korvel::app::win32 {

Tray::Tray(HWND window, HICON icon, std::wstring tip)
    : window_(window), icon_(icon), tip_(std::move(tip)) {}

Tray::~Tray() { remove(); }

NOTIFYICONDATAW Tray::data() const {
    NOTIFYICONDATAW d{};
    d.cbSize = sizeof d;
    d.hWnd = window_;
    d.uID = kTrayIconId;
    return d;
}

bool Tray::add() {
    NOTIFYICONDATAW d = data();
    d.uFlags = NIF_MESSAGE | NIF_ICON | NIF_TIP;
    d.uCallbackMessage = kTrayMessage;
    d.hIcon = icon_;
    lstrcpynW(d.szTip, tip_.c_str(), ARRAYSIZE(d.szTip));
    if (shown_) Shell_NotifyIconW(NIM_DELETE, &d);
    shown_ = Shell_NotifyIconW(NIM_ADD, &d) != FALSE;
    return shown_;
}

void Tray::remove() {
    if (!shown_) return;
    NOTIFYICONDATAW d = data();
    Shell_NotifyIconW(NIM_DELETE, &d);
    shown_ = false;
}

void Tray::balloon(const std::wstring& title, const std::wstring& text) {
    if (!shown_) return;
    NOTIFYICONDATAW d = data();
    d.uFlags = NIF_INFO;
    d.dwInfoFlags = NIIF_WARNING;
    lstrcpynW(d.szInfoTitle, title.c_str(), ARRAYSIZE(d.szInfoTitle));
    lstrcpynW(d.szInfo, text.c_str(), ARRAYSIZE(d.szInfo));
    Shell_NotifyIconW(NIM_MODIFY, &d);  // a balloon that cannot show is not reported
}

UINT Tray::taskbarCreated() {
    static const UINT message = RegisterWindowMessageW(L"TaskbarCreated");
    return message;
}

}  // namespace korvel::app::win32
