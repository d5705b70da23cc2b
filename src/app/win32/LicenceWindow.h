#pragma once
// "许可证": Korvel's licence and the third-party list in a read-only text box,
// owned by the about window and closed with it. One at a time: opening it
// again brings it forward.
#include <windows.h>

namespace korvel::app::win32 {

void openLicenceWindow(HWND owner);

}  // namespace korvel::app::win32
