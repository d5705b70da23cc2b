#pragma once
// The program's icon, resource 1 of korvel.exe and korvelc.exe: one group with
// every size from 16 to 256 pixels, so each place takes the image drawn for its
// size instead of a scaled one.
#include <windows.h>

namespace korvel::app::win32 {

// The icon at `pixels` square, loaded once and kept for the program's life (the
// window classes and the tray hold it); the system's default icon when the
// resource is missing.
HICON appIcon(int pixels);

// A window class's big and small icons at the system DPI.
void setClassIcons(WNDCLASSEXW& wc);

// A window's own big and small icons at its DPI (dialogs made from a template
// have no class of ours, and a window on a screen of another DPI wants sharp ones).
void setWindowIcons(HWND window, UINT dpi);

}  // namespace korvel::app::win32
