#include "app/win32/SideWindow.h"

#include <cstdio>
#include <exception>

#include "app/win32/AppIcon.h"
#include "app/win32/Dpi.h"
#include "app/win32/UiFont.h"

namespace korvel::app::win32 {

SideWindow::~SideWindow() {
    if (!window_) return;
    SetWindowLongPtrW(window_, GWLP_USERDATA, 0);
    DestroyWindow(window_);
}

void SideWindow::registerClass(const wchar_t* className) {
    HINSTANCE module = GetModuleHandleW(nullptr);
    WNDCLASSEXW existing{};
    existing.cbSize = sizeof existing;
    if (GetClassInfoExW(module, className, &existing)) return;
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = procedure;
    wc.hInstance = module;
    setClassIcons(wc);
    wc.hCursor = LoadCursorW(nullptr, MAKEINTRESOURCEW(32512));  // IDC_ARROW
    wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    wc.lpszClassName = className;
    RegisterClassExW(&wc);
}

bool SideWindow::createTop(const wchar_t* className, const std::wstring& caption, DWORD style,
                           HWND owner, int width, int height) {
    registerClass(className);
    dpi_ = owner ? windowDpi(owner) : systemDpi();
    RECT frame{0, 0, scaled(width, dpi_), scaled(height, dpi_)};
    AdjustWindowRectEx(&frame, style, FALSE, 0);
    RECT at{};
    if (owner) GetWindowRect(owner, &at);
    window_ =
        CreateWindowExW(0, className, caption.c_str(), style, at.left + scaled(40, dpi_),
                        at.top + scaled(60, dpi_), frame.right - frame.left,
                        frame.bottom - frame.top, owner, nullptr, GetModuleHandleW(nullptr), this);
    return window_ != nullptr;
}

bool SideWindow::createChild(const wchar_t* className, HWND parent, int id, int x, int y, int width,
                             int height) {
    registerClass(className);
    dpi_ = windowDpi(parent);
    const Place p = scaled(Place{x, y, width, height}, dpi_);
    window_ = CreateWindowExW(WS_EX_CONTROLPARENT | WS_EX_ACCEPTFILES, className, L"",
                              WS_CHILD | WS_CLIPCHILDREN, p.x, p.y, p.width, p.height, parent,
                              reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)),
                              GetModuleHandleW(nullptr), this);
    return window_ != nullptr;
}

HWND SideWindow::control(const wchar_t* className, const wchar_t* text, DWORD style, int id, int x,
                         int y, int width, int height, DWORD exStyle) {
    const Place p = scaled(Place{x, y, width, height}, dpi_);
    HWND c =
        CreateWindowExW(exStyle, className, text, WS_CHILD | WS_VISIBLE | style, p.x, p.y, p.width,
                        p.height, window_, reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)),
                        GetModuleHandleW(nullptr), nullptr);
    SendMessageW(c, WM_SETFONT, reinterpret_cast<WPARAM>(uiFont(dpi_)), FALSE);
    return c;
}

LRESULT SideWindow::onMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    return DefWindowProcW(window_, message, wParam, lParam);
}

LRESULT CALLBACK SideWindow::procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_NCCREATE) {
        auto* create = reinterpret_cast<CREATESTRUCTW*>(lParam);
        SetWindowLongPtrW(window, GWLP_USERDATA,
                          reinterpret_cast<LONG_PTR>(create->lpCreateParams));
        static_cast<SideWindow*>(create->lpCreateParams)->window_ = window;
    }
    auto* self = reinterpret_cast<SideWindow*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    if (!self) return DefWindowProcW(window, message, wParam, lParam);
    // Nothing may unwind through the system's code.
    try {
        return self->onMessage(message, wParam, lParam);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "korvel: %s\n", e.what());
    } catch (...) {
        std::fprintf(stderr, "korvel: unknown error in a window\n");
    }
    return 0;
}

}  // namespace korvel::app::win32
