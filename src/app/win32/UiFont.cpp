#include "app/win32/UiFont.h"

#include <map>
#include <mutex>
#include <utility>

#include "app/win32/Dpi.h"

namespace korvel::app::win32 {

namespace {

HFONT messageFont(int pixelsAt96, UINT dpi) {
    static std::mutex mutex;
    static std::map<std::pair<int, UINT>, HFONT> fonts;
    std::lock_guard lock(mutex);
    const auto key = std::make_pair(pixelsAt96, dpi);
    if (auto known = fonts.find(key); known != fonts.end()) return known->second;
    NONCLIENTMETRICSW metrics{};
    metrics.cbSize = sizeof metrics;
    LOGFONTW face{};
    if (SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0))
        face = metrics.lfMessageFont;
    else
        lstrcpynW(face.lfFaceName, L"MS Shell Dlg 2", LF_FACESIZE);
    face.lfHeight = -scaled(pixelsAt96, dpi);
    face.lfWidth = 0;
    face.lfCharSet = DEFAULT_CHARSET;
    face.lfQuality = CLEARTYPE_QUALITY;
    HFONT font = CreateFontIndirectW(&face);
    if (!font) font = static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
    fonts.emplace(key, font);
    return font;
}

}  // namespace

HFONT uiFont(UINT dpi) { return messageFont(12, dpi); }
HFONT calendarFont(UINT dpi) { return messageFont(10, dpi); }

void applyFont(HWND window, HFONT font) {
    SendMessageW(window, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
    EnumChildWindows(
        window,
        [](HWND child, LPARAM f) -> BOOL {
            // A month calendar sizes its grid by its font: the form's would push
            // it out of its place.
            wchar_t cls[32] = {};
            GetClassNameW(child, cls, 32);
            if (lstrcmpiW(cls, L"SysMonthCal32") != 0)
                SendMessageW(child, WM_SETFONT, static_cast<WPARAM>(f), TRUE);
            else
                SendMessageW(child, WM_SETFONT,
                             reinterpret_cast<WPARAM>(calendarFont(windowDpi(child))), TRUE);
            return TRUE;
        },
        reinterpret_cast<LPARAM>(font));
}

}  // namespace korvel::app::win32
