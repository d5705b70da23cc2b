#pragma once
// The base of the windows beside the main window: a window class of its own,
// registered once, whose messages reach onMessage(); the window goes with the
// object. Places are given at 96 DPI and scaled.
#include <windows.h>

#include <string>

namespace korvel::app::win32 {

class SideWindow {
public:
    virtual ~SideWindow();
    SideWindow(const SideWindow&) = delete;
    SideWindow& operator=(const SideWindow&) = delete;

    HWND handle() const { return window_; }
    UINT dpi() const { return dpi_; }

protected:
    SideWindow() = default;
    // A top-level window owned by `owner`, its client area `width` x `height`,
    // near the owner's top left; hidden until shown.
    bool createTop(const wchar_t* className, const std::wstring& caption, DWORD style, HWND owner,
                   int width, int height);
    // A child of `parent` at `place`; hidden until shown.
    bool createChild(const wchar_t* className, HWND parent, int id, int x, int y, int width,
                     int height);
    // A control of this window at a place given at 96 DPI.
    HWND control(const wchar_t* className, const wchar_t* text, DWORD style, int id, int x, int y,
                 int width, int height, DWORD exStyle = 0);
    // What the window does with a message; the default is the system's.
    virtual LRESULT onMessage(UINT message, WPARAM wParam, LPARAM lParam);

    HWND window_ = nullptr;
    UINT dpi_ = 96;

private:
    static LRESULT CALLBACK procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    static void registerClass(const wchar_t* className);
};

}  // namespace korvel::app::win32
