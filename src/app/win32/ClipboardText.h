#pragma once
// The clipboard's Unicode text, read and written by a window of ours.
#include <windows.h>

#include <string>

namespace korvel::app::win32 {

std::wstring clipboardText(HWND owner);  // empty when there is none
bool putOnClipboard(HWND owner, const std::wstring& text);

}  // namespace korvel::app::win32
