#pragma once
// Texts of controls. The core's texts are GBK (code page 936, never the
// system's ANSI page); the window's own texts are UTF-8 literals.
#include <windows.h>

#include <string>
#include <string_view>

namespace korvel::app::win32 {

std::wstring wide(std::string_view utf8);
std::wstring fromGbk(std::string_view gbk);
std::string toGbk(std::wstring_view text);
// Line ends as an EDIT control shows them: every LF alone becomes CR LF.
std::wstring withCrLf(std::wstring_view text);

std::wstring textOf(HWND control);
void setText(HWND control, std::wstring_view text);

}  // namespace korvel::app::win32
