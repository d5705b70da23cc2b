#include "app/win32/AboutWindow.h"

#include <commctrl.h>
#include <shellapi.h>

#include "about/Version.h"
#include "app/win32/AppIcon.h"
#include "app/win32/Dpi.h"
#include "app/win32/LicenceWindow.h"
#include "app/win32/SideWindowIds.h"
#include "app/win32/UiFont.h"

namespace korvel::app::win32 {

namespace {

constexpr wchar_t kClass[] = L"KorvelAbout";
HWND open = nullptr;
std::wstring site;

HWND child(HWND parent, const wchar_t* cls, const wchar_t* text, DWORD style, const Place& at,
           UINT dpi, int id = 0) {
    const Place p = scaled(at, dpi);
    return CreateWindowExW(0, cls, text, WS_CHILD | WS_VISIBLE | style, p.x, p.y, p.width, p.height,
                           parent, reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)),
                           GetModuleHandleW(nullptr), nullptr);
}

LRESULT CALLBACK procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_NOTIFY: {
            const auto* header = reinterpret_cast<const NMHDR*>(lParam);
            if (header->code != NM_CLICK && header->code != NM_RETURN) return 0;
            if (header->idFrom == kAboutSite)
                ShellExecuteW(nullptr, L"open", site.c_str(), nullptr, nullptr, SW_SHOWNORMAL);
            else if (header->idFrom == kAboutLicences)
                openLicenceWindow(window);
            return 0;
        }
        case WM_DESTROY:
            open = nullptr;
            return 0;
        default:
            return DefWindowProcW(window, message, wParam, lParam);
    }
}

}  // namespace

void openAboutWindow(HWND owner, const std::wstring& siteRoot) {
    if (open) {
        ShowWindow(open, SW_SHOWNORMAL);
        SetForegroundWindow(open);
        return;
    }
    site = siteRoot;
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
    open = CreateWindowExW(WS_EX_DLGMODALFRAME, kClass, L"关于Korvel",
                           WS_POPUP | WS_CAPTION | WS_SYSMENU, r.left + scaled(60, dpi),
                           r.top + scaled(60, dpi), scaled(312, dpi), scaled(130, dpi), owner,
                           nullptr, module, nullptr);
    if (!open) return;
    // Three lines of 12-pixel text need 47 pixels rather than the form's 41.
    child(open, L"STATIC", L"作者：Vastrel\r\nQQ：Vastrel\r\n邮箱：support@korvel.example",
          SS_LEFT | SS_NOPREFIX, {40, 19, 207, 47}, dpi);
    HWND picture = child(open, L"STATIC", L"", SS_ICON | SS_CENTERIMAGE, {207, 6, 60, 60}, dpi);
    SendMessageW(picture, STM_SETICON, reinterpret_cast<WPARAM>(appIcon(scaled(32, dpi))), 0);
    const std::wstring caption = L"<a>访问APP网站(" + siteRoot + L")</a>";
    child(open, WC_LINK, caption.c_str(), 0, {0, 67, 288, 20}, dpi, kAboutSite);
    // Under the start of the site's link, inside the window's fixed size: the
    // version, and the link to the licences beside it.
    child(open, L"STATIC", L"Korvel " KORVEL_VERSION, SS_LEFT | SS_NOPREFIX, {0, 86, 80, 14}, dpi,
          kAboutVersion);
    child(open, WC_LINK, L"<a>许可证…</a>", 0, {84, 86, 60, 14}, dpi, kAboutLicences);
    applyFont(open, uiFont(dpi));
    ShowWindow(open, SW_SHOWNORMAL);
}

}  // namespace korvel::app::win32
