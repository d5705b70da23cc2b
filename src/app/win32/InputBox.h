#pragma once
// A modal box asking for one line of text: a title, no prompt, an edit box
// holding `initial`, 确定 and 取消. The text as typed on 确定 (Enter); none on
// 取消 (Escape, the close box).
#include <windows.h>

#include <optional>
#include <string>

namespace korvel::app::win32 {

std::optional<std::wstring> inputBox(HWND owner, const std::wstring& title,
                                     const std::wstring& initial);

}  // namespace korvel::app::win32
