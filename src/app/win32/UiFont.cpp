#include "app/win32/UiFont.h"

#include <map>
#include <mutex>

#include "app/win32/Dpi.h"

namespace korvel::app::win32 {

HFONT uiFont(UINT dpi) {
    static std::mutex mutex;
    static std::map<UINT, HFONT> fonts;
    std::lock_guard lock(mutex);
    if (auto known = fonts.find(dpi); known != fonts.end()) return known->second;
    NONCLIENTMETRICSW metrics{};
    metrics.cbSize = sizeof metrics;
    LOGFONTW face{};
    if (SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0))
        face = metrics.lfMessageFont;
    else
        lstrcpynW(face.lfFaceName, L"MS Shell Dlg 2", LF_FACESIZE);
    face.lfHeight = -scaled(12, dpi);
    face.lfWidth = 0;
    face.lfCharSet = DEFAULT_CHARSET;
    face.lfQuality = CLEARTYPE_QUALITY;
    HFONT font = CreateFontIndirectW(&face);
    if (!font) font = static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
    fonts.emplace(dpi, font);
    return font;
}

void applyFont(HWND window, HFONT font) {
    SendMessageW(window, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
    EnumChildWindows(
        window,
        [](HWND child, LPARAM f) -> BOOL {
            SendMessageW(child, WM_SETFONT, static_cast<WPARAM>(f), TRUE);
            return TRUE;
        },
        reinterpret_cast<LPARAM>(font));
}

}  // namespace korvel::app::win32
