#pragma once
// The tray icon: added with the window's caption as its tip, its events sent to
// the window as kTrayMessage, added again when the taskbar comes back
// (Explorer restarted), and a balloon tip.
#include <windows.h>
// After windows.h, which it needs.
#include <shellapi.h>

#include <string>

namespace korvel::app::win32 {

class Tray {
public:
    Tray(HWND window, HICON icon, std::wstring tip);
    ~Tray();  // removes the icon
    Tray(const Tray&) = delete;
    Tray& operator=(const Tray&) = delete;

    bool add();  // false when there is no tray to put it in
    void remove();
    bool shown() const { return shown_; }
    void balloon(const std::wstring& title, const std::wstring& text);
    // The message the taskbar broadcasts when it is made again.
    static UINT taskbarCreated();

private:
    NOTIFYICONDATAW data() const;

    HWND window_;
    HICON icon_;
    std::wstring tip_;
    bool shown_ = false;
};

}  // namespace korvel::app::win32
