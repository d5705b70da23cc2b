#include "app/win32/LicenceWindow.h"

#include "about/Licences.h"
#include "app/win32/AppIcon.h"
#include "app/win32/ControlText.h"
#include "app/win32/Dpi.h"
#include "app/win32/SideWindowIds.h"
#include "app/win32/UiFont.h"

namespace korvel::app::win32 {

namespace {

constexpr wchar_t kClass[] = L"KorvelLicences";
HWND open = nullptr;

LRESULT CALLBACK procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_SIZE:
            MoveWindow(GetDlgItem(window, kLicenceText), 0, 0, LOWORD(lParam), HIWORD(lParam),
                       TRUE);
            return 0;
        case WM_DESTROY:
            open = nullptr;
            return 0;
        default:
            return DefWindowProcW(window, message, wParam, lParam);
    }
}

}  // namespace

void openLicenceWindow(HWND owner) {
    if (open) {
        ShowWindow(open, SW_SHOWNORMAL);
        SetForegroundWindow(open);
        return;
    }
    HINSTANCE module = GetModuleHandleW(nullptr);
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = procedure;
    wc.hInstance = module;
    setClassIcons(wc);
    wc.hCursor = LoadCursorW(nullptr, MAKEINTRESOURCEW(32512));  // IDC_ARROW
    wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    wc.lpszClassName = kClass;
    RegisterClassExW(&wc);  // fails harmlessly once registered

    const UINT dpi = windowDpi(owner);
    RECT r;
    GetWindowRect(owner, &r);
    open = CreateWindowExW(0, kClass, L"许可证", WS_OVERLAPPEDWINDOW, r.left + scaled(30, dpi),
                           r.top + scaled(30, dpi), scaled(680, dpi), scaled(480, dpi), owner,
                           nullptr, module, nullptr);
    if (!open) return;
    RECT client;
    GetClientRect(open, &client);
    HWND text = CreateWindowExW(WS_EX_CLIENTEDGE, L"EDIT", L"",
                                WS_CHILD | WS_VISIBLE | WS_VSCROLL | WS_HSCROLL | ES_MULTILINE |
                                    ES_READONLY | ES_AUTOVSCROLL | ES_AUTOHSCROLL,
                                0, 0, client.right, client.bottom, open,
                                reinterpret_cast<HMENU>(static_cast<INT_PTR>(kLicenceText)), module,
                                nullptr);
    applyFont(open, uiFont(dpi));
    // The texts are longer than an edit box holds unless told otherwise.
    SendMessageW(text, EM_SETLIMITTEXT, 0, 0);
    setText(text, withCrLf(wide(about::licenceWindowText())));
    ShowWindow(open, SW_SHOWNORMAL);
}

}  // namespace korvel::app::win32
