#pragma once
// The main window's controls and their places. Places are the form's pixels at
// 96 DPI relative to the client area (controls inside a group box are children
// of the window too, placed at the box's origin plus their offset).
#include <windows.h>

namespace korvel::app::win32 {

struct Form {
    HWND window = nullptr;
    HWND picture = nullptr;   // 图片框1
    HWND calendar = nullptr;  // 月历1
    HWND pending = nullptr;   // 标签_初始化二维码
    HWND failed = nullptr;    // 标签_生成二维码失败
    HWND line = nullptr;      // 分组框3
    HWND deliveryGroup = nullptr;
    HWND enable = nullptr;
    HWND enhanced = nullptr;
    HWND trailing = nullptr;
    HWND keyList = nullptr;
    HWND showUsage = nullptr;
    HWND usage = nullptr;
    HWND phones = nullptr;
    HWND recordGroup = nullptr;
    HWND addSearch = nullptr;
    HWND clear = nullptr;
    HWND search = nullptr;
    HWND add = nullptr;
    HWND history = nullptr;
    HWND liveSearch = nullptr;
    HWND status = nullptr;
};

// Creates every control of `window` (hidden where the form starts hidden).
Form createForm(HWND window);
// Puts every control at its place for `dpi`; the calendar keeps the form's
// place and height and is widened when the control needs more width.
void layOutForm(const Form& form, UINT dpi);

// The window's outer size at 96 DPI: 760 wide with the record panel, 238 without.
inline constexpr int kWideWidth = 760;
inline constexpr int kNarrowWidth = 238;
inline constexpr int kHeight = 454;
inline constexpr int kLeft = 50;
inline constexpr int kTop = 50;

}  // namespace korvel::app::win32
