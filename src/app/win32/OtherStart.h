#pragma once
// A later start of the program while the first runs: the first one's window,
// when it is shown, comes forward (restored if minimised); one hidden in the
// tray stays hidden.
#include <string>

namespace korvel::app::win32 {

// True when a window of `windowClass` was found (shown or not).
bool bringFirstStartForward(const std::wstring& windowClass);

}  // namespace korvel::app::win32
