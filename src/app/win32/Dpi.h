#pragma once
// Per-monitor DPI: every place and size of the window is written for 96 DPI
// and scaled by the window's DPI / 96 when it is applied.
#include <windows.h>

namespace korvel::app::win32 {

// Asks for per-monitor DPI awareness (v2, else v1, else system-wide) when the
// manifest did not already; harmless on systems without these calls.
void becomeDpiAware();

// The DPI the window is shown at (the system's when it cannot be asked).
UINT windowDpi(HWND window);
// The DPI of the screen the window would appear on before it exists.
UINT systemDpi();

inline int scaled(int pixelsAt96, UINT dpi) {
    return MulDiv(pixelsAt96, static_cast<int>(dpi), 96);
}
inline int unscaled(int pixels, UINT dpi) {
    return dpi ? MulDiv(pixels, 96, static_cast<int>(dpi)) : pixels;
}

// A rectangle given at 96 DPI, scaled.
struct Place {
    int x, y, width, height;
};
Place scaled(const Place& at96, UINT dpi);
// Moves a control to a place given at 96 DPI.
void placeAt(HWND control, const Place& at96, UINT dpi);

}  // namespace korvel::app::win32
