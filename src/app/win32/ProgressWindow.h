#pragma once
// "正在导出，请稍候......": the export's progress window, owned by the main
// window, with the bar 进度条1. It cannot be closed: the export runs to its end.
#include <cstdint>

#include "app/win32/SideWindow.h"

namespace korvel::app::win32 {

class ProgressWindow final : public SideWindow {
public:
    explicit ProgressWindow(HWND owner);

    void show();
    void setProgress(int64_t done, int64_t total);

private:
    LRESULT onMessage(UINT message, WPARAM wParam, LPARAM lParam) override;

    HWND bar_ = nullptr;
};

}  // namespace korvel::app::win32
