#include "app/win32/ProgressWindow.h"

#include <commctrl.h>

#include <algorithm>

#include "app/win32/ControlText.h"
#include "app/win32/SideWindowIds.h"
#include "export/ExportTexts.h"

namespace korvel::app::win32 {

namespace {
constexpr int kUnits = 10000;  // the bar's range: a share of the records, whatever their number
}  // namespace

ProgressWindow::ProgressWindow(HWND owner) {
    if (!createTop(L"KorvelExportProgress", fromGbk(exporting::texts::exporting()),
                   WS_POPUP | WS_CAPTION | WS_BORDER, owner, 419, 87))
        return;
    bar_ = control(PROGRESS_CLASSW, L"", 0, kExportBar, 8, 16, 400, 24);
    SendMessageW(bar_, PBM_SETRANGE32, 0, kUnits);
    SendMessageW(bar_, PBM_SETPOS, 0, 0);
}

void ProgressWindow::show() {
    ShowWindow(window_, SW_SHOW);
    UpdateWindow(window_);
}

void ProgressWindow::setProgress(int64_t done, int64_t total) {
    const int64_t at = total > 0 ? std::clamp<int64_t>(done, 0, total) * kUnits / total : 0;
    SendMessageW(bar_, PBM_SETPOS, static_cast<WPARAM>(at), 0);
}

LRESULT ProgressWindow::onMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_CLOSE) return 0;
    return SideWindow::onMessage(message, wParam, lParam);
}

}  // namespace korvel::app::win32
