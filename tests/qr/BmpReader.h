#pragma once
// Reads back the 24-bit bottom-up BMP files the picture code writes.
#include <cstdint>
#include <vector>

namespace korvel::qr::testing {

inline uint32_t le32(const std::vector<uint8_t>& b, size_t at) {
    return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | static_cast<uint32_t>(b[at + 3]) << 24;
}
inline uint32_t le16(const std::vector<uint8_t>& b, size_t at) { return b[at] | b[at + 1] << 8; }

struct Bmp {
    const std::vector<uint8_t>& bytes;
    int width() const { return static_cast<int>(le32(bytes, 18)); }
    int height() const { return static_cast<int>(le32(bytes, 22)); }
    size_t rowSize() const { return (static_cast<size_t>(width()) * 3 + 3) / 4 * 4; }
    // Colour of pixel (x, y), y from the top, as 0x00BBGGRR.
    uint32_t pixel(int x, int y) const {
        const size_t at =
            54 + rowSize() * static_cast<size_t>(height() - 1 - y) + 3 * static_cast<size_t>(x);
        return bytes[at + 2] | bytes[at + 1] << 8 | static_cast<uint32_t>(bytes[at]) << 16;
    }
};

}  // namespace korvel::qr::testing
