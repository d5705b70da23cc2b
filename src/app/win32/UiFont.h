#pragma once
// The window's text font at a DPI: the system's message font at 12 pixels
// (9 points at 96 DPI), the size the form's places were laid out for. One
// font per DPI, kept for the program's life.
#include <windows.h>

namespace korvel::app::win32 {

HFONT uiFont(UINT dpi);
// The month calendar's: 10 pixels at 96 DPI, so that its grid keeps to the form's place.
HFONT calendarFont(UINT dpi);
// Gives `window` and every child of it the font (a month calendar gets calendarFont).
void applyFont(HWND window, HFONT font);

}  // namespace korvel::app::win32
