#include "app/win32/CodePicture.h"

#include <cstring>

namespace korvel::app::win32 {

bool showBmp(HWND box, const std::vector<uint8_t>& bmp) {
    BITMAPFILEHEADER file{};
    BITMAPINFOHEADER info{};
    if (bmp.size() < sizeof file + sizeof info) return false;
    std::memcpy(&file, bmp.data(), sizeof file);
    std::memcpy(&info, bmp.data() + sizeof file, sizeof info);
    if (file.bfType != 0x4D42 || file.bfOffBits >= bmp.size() || info.biSize < sizeof info ||
        info.biWidth <= 0 || info.biHeight == 0 || info.biBitCount != 24)
        return false;
    const uint64_t stride = ((static_cast<uint64_t>(info.biWidth) * 24 + 31) / 32) * 4;
    const uint64_t rows = static_cast<uint64_t>(info.biHeight < 0 ? -info.biHeight : info.biHeight);
    if (file.bfOffBits + stride * rows > bmp.size()) return false;
    BITMAPINFO header{};
    header.bmiHeader = info;
    header.bmiHeader.biSize = sizeof info;
    HDC screen = GetDC(box);
    HBITMAP picture = CreateDIBitmap(screen, &info, CBM_INIT, bmp.data() + file.bfOffBits, &header,
                                     DIB_RGB_COLORS);
    ReleaseDC(box, screen);
    if (!picture) return false;
    HBITMAP old = reinterpret_cast<HBITMAP>(
        SendMessageW(box, STM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(picture)));
    if (old && old != picture) DeleteObject(old);
    return true;
}

void dropBmp(HWND box) {
    HBITMAP old = reinterpret_cast<HBITMAP>(SendMessageW(box, STM_SETIMAGE, IMAGE_BITMAP, 0));
    if (old) DeleteObject(old);
}

}  // namespace korvel::app::win32
