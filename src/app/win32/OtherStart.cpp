#include "app/win32/OtherStart.h"

#include <windows.h>

#include "app/win32/WindowIds.h"

namespace korvel::app::win32 {

bool bringFirstStartForward(const std::wstring& windowClass) {
    HWND first = FindWindowW(windowClass.c_str(), nullptr);
    if (!first) return false;
    if (!IsWindowVisible(first)) return true;
    SetWindowPos(first, HWND_NOTOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_SHOWWINDOW);
    if (IsIconic(first)) OpenIcon(first);
    SetForegroundWindow(first);
    // The first start brings itself forward as well: the system may refuse a
    // foreground change asked by another process.
    PostMessageW(first, kOtherStart, 0, 0);
    return true;
}

}  // namespace korvel::app::win32
