#pragma once
// The connection code's picture box: a complete BMP file in memory shown by a
// STATIC control. The control keeps the bitmap; the previous one is freed.
#include <windows.h>

#include <cstdint>
#include <vector>

namespace korvel::app::win32 {

// False when the bytes are not a BMP this can show (the box keeps its picture).
bool showBmp(HWND box, const std::vector<uint8_t>& bmp);
// Frees the box's bitmap (when the window goes).
void dropBmp(HWND box);

}  // namespace korvel::app::win32
