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
// An EDIT lays a line out whole, at a cost that grows faster than its length:
// one barcode of a megabyte would hold the window (and every phone) for
// minutes. Every line longer than this is shown cut there and ended with "…";
// the record itself is kept whole.
inline constexpr size_t kLongestShownLine = 4096;
std::wstring clippedLines(std::wstring_view text);

std::wstring textOf(HWND control);
void setText(HWND control, std::wstring_view text);

}  // namespace korvel::app::win32
