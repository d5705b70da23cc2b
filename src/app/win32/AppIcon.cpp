#include "app/win32/AppIcon.h"

#include <map>

#include "app/win32/Dpi.h"

namespace korvel::app::win32 {

HICON appIcon(int pixels) {
    // Only the window thread asks; the handles live as long as the program.
    static std::map<int, HICON> loaded;
    const auto found = loaded.find(pixels);
    if (found != loaded.end()) return found->second;
    auto icon = static_cast<HICON>(LoadImageW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(1),
                                              IMAGE_ICON, pixels, pixels, LR_DEFAULTCOLOR));
    if (!icon) icon = LoadIconW(nullptr, MAKEINTRESOURCEW(32512));  // IDI_APPLICATION
    loaded.emplace(pixels, icon);
    return icon;
}

void setClassIcons(WNDCLASSEXW& wc) {
    const UINT dpi = systemDpi();
    wc.hIcon = appIcon(scaled(32, dpi));
    wc.hIconSm = appIcon(scaled(16, dpi));
}

void setWindowIcons(HWND window, UINT dpi) {
    SendMessageW(window, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(appIcon(scaled(32, dpi))));
    SendMessageW(window, WM_SETICON, ICON_SMALL,
                 reinterpret_cast<LPARAM>(appIcon(scaled(16, dpi))));
}

}  // namespace korvel::app::win32
