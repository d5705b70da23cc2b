#include "app/win32/StatusBar.h"

#include <commctrl.h>

#include "app/win32/Dpi.h"

namespace korvel::app::win32 {

void setStatusParts(HWND status, bool recordPanel, UINT dpi) {
    // Right edges; -1: to the bar's end.
    int edges[3];
    if (recordPanel) {
        edges[0] = scaled(300, dpi);
        edges[1] = scaled(600, dpi);
        edges[2] = -1;
    } else {
        edges[0] = edges[1] = edges[2] = scaled(238, dpi);
    }
    SendMessageW(status, SB_SETPARTS, 3, reinterpret_cast<LPARAM>(edges));
}

void setStatusText(HWND status, int part, const std::wstring& text) {
    SendMessageW(status, SB_SETTEXTW, static_cast<WPARAM>(part),
                 reinterpret_cast<LPARAM>(text.c_str()));
}

std::wstring statusText(HWND status, int part) {
    const LRESULT info = SendMessageW(status, SB_GETTEXTLENGTHW, static_cast<WPARAM>(part), 0);
    std::wstring text(static_cast<size_t>(LOWORD(info)) + 1, L'\0');
    SendMessageW(status, SB_GETTEXTW, static_cast<WPARAM>(part),
                 reinterpret_cast<LPARAM>(text.data()));
    text.resize(LOWORD(info));
    return text;
}

StatusClick statusClickTarget(int x, const std::wstring& versionPart) {
    if (x > 600) {
        const size_t marker = versionPart.find(L"有新版");
        return marker != std::wstring::npos && marker > 0 ? StatusClick::DownloadPage
                                                          : StatusClick::ProgramPage;
    }
    if (x < 300) return StatusClick::DeviceNames;
    return StatusClick::Nothing;
}

}  // namespace korvel::app::win32
