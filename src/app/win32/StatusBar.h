#pragma once
// The three-part status bar `状态条1`: part widths 300, 300 and the rest with the
// record panel, 238, 0 and 0 without; what a click at a place of it opens.
#include <windows.h>

#include <string>

namespace korvel::app::win32 {

void setStatusParts(HWND status, bool recordPanel, UINT dpi);
void setStatusText(HWND status, int part, const std::wstring& text);
std::wstring statusText(HWND status, int part);

enum class StatusClick { Nothing, DownloadPage, ProgramPage, DeviceNames };
// A click `x` pixels (at 96 DPI) from the bar's left; the version part (2)
// names a newer release when one was found.
StatusClick statusClickTarget(int x, const std::wstring& versionPart);

}  // namespace korvel::app::win32
