#include "qr/QrPicture.h"

#include <algorithm>
#include <array>
#include <string>

#include "qr/ModuleMatrix.h"
#include "qr/QrSymbol.h"
#include "qr/SymbolEncoder.h"

namespace korvel::qr {
namespace {

constexpr const char* kSource = "二维码模块";
constexpr int kQuietZone = 2;
constexpr int kDefaultSize = 100;
constexpr int kHeaderSize = 54;

void putLe16(std::vector<uint8_t>& out, size_t at, uint32_t v) {
    out[at] = static_cast<uint8_t>(v);
    out[at + 1] = static_cast<uint8_t>(v >> 8);
}

void putLe32(std::vector<uint8_t>& out, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i)
        out[at + static_cast<size_t>(i)] = static_cast<uint8_t>(v >> (8 * i));
}

// The symbol's modules scaled into the render area: 0 light, 1 dark, one cell per pixel.
ModuleMatrix renderModules(const QrSymbol& symbol, const PictureLayout& layout) {
    ModuleMatrix rendered(layout.renderWidth, layout.renderHeight);
    const int n = symbol.matrixWidth();
    for (int y = 0; y < n; ++y) {
        for (int x = 0; x < n; ++x) {
            const int8_t v = symbol.modules().get(x, y);
            for (int dy = 0; dy < layout.scale; ++dy)
                for (int dx = 0; dx < layout.scale; ++dx)
                    rendered.set(layout.left + x * layout.scale + dx,
                                 layout.top + y * layout.scale + dy, v);
        }
    }
    return rendered;
}

// A width × height BMP of the top-left part of the rendered grid.
std::vector<uint8_t> drawBmp(const ModuleMatrix& rendered, int width, int height,
                             uint32_t background, uint32_t foreground) {
    const size_t rowSize = (static_cast<size_t>(width) * 3 + 3) / 4 * 4;
    const size_t pixelBytes = rowSize * static_cast<size_t>(height);
    std::vector<uint8_t> bmp(kHeaderSize + pixelBytes, 0);
    bmp[0] = 'B';
    bmp[1] = 'M';
    putLe32(bmp, 2, static_cast<uint32_t>(kHeaderSize + pixelBytes));  // file size
    putLe32(bmp, 10, kHeaderSize);                                     // pixel data offset
    putLe32(bmp, 14, 40);                                              // info header size
    putLe32(bmp, 18, static_cast<uint32_t>(width));
    putLe32(bmp, 22, static_cast<uint32_t>(height));  // positive: bottom-up
    putLe16(bmp, 26, 1);                              // planes
    putLe16(bmp, 28, 24);                             // bits per pixel
    // compression, image size, resolutions and colour counts stay 0.

    auto bgr = [](uint32_t colour) {
        return std::array<uint8_t, 3>{static_cast<uint8_t>(colour >> 16),
                                      static_cast<uint8_t>(colour >> 8),
                                      static_cast<uint8_t>(colour)};
    };
    const auto back = bgr(background), fore = bgr(foreground);
    for (int y = 0; y < height; ++y) {
        uint8_t* row = bmp.data() + kHeaderSize + rowSize * static_cast<size_t>(height - 1 - y);
        for (int x = 0; x < width; ++x) {
            const auto& c = rendered.get(x, y) == 1 ? fore : back;
            std::copy(c.begin(), c.end(), row + 3 * static_cast<size_t>(x));
        }
    }
    return bmp;
}

}  // namespace

PictureLayout pictureLayout(int matrixWidth, int width, int height) {
    const int q = matrixWidth + 2 * kQuietZone;
    PictureLayout l{};
    l.renderWidth = std::max(width, q);
    l.renderHeight = std::max(height, q);
    const double scaleX = static_cast<double>(l.renderWidth) / q;
    const double scaleY = static_cast<double>(l.renderHeight) / q;
    l.scale = std::max(1, static_cast<int>(std::min(scaleX, scaleY)));
    l.left = (l.renderWidth - matrixWidth * l.scale) / 2;
    l.top = (l.renderHeight - matrixWidth * l.scale) / 2;
    return l;
}

std::optional<EcLevel> parseLevel(std::string_view letter) {
    if (letter.size() != 1) return std::nullopt;
    switch (letter[0]) {
        case 'L':
        case 'l':
            return EcLevel::L;
        case 'M':
        case 'm':
            return EcLevel::M;
        case 'Q':
        case 'q':
            return EcLevel::Q;
        case 'H':
        case 'h':
            return EcLevel::H;
        default:
            return std::nullopt;
    }
}

std::string withoutSpaces(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size();) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c >= 0x81 && c <= 0xFE && i + 1 < text.size()) {  // a double-byte character
            const auto trail = static_cast<unsigned char>(text[i + 1]);
            if (!(c == 0xA1 && trail == 0xA1)) out.append(text.substr(i, 2));
            i += 2;
            continue;
        }
        if (c != ' ') out.push_back(static_cast<char>(c));
        ++i;
    }
    return out;
}

QrResult<QrSymbol> createQrSymbol(std::string_view text, std::optional<std::string_view> level) {
    // Something besides spaces to encode.
    if (withoutSpaces(text).empty()) return makeError(kSource, "编码", "没有编码内容");

    // The level letter, L when none is given.
    EcLevel ecLevel = EcLevel::L;
    if (level) {
        auto parsed = parseLevel(*level);
        if (!parsed) return makeError(kSource, "创建二维码", "容错等级必须为L、M、Q、H四个之一。");
        ecLevel = *parsed;
    }

    // The text as given, spaces included.
    return encodeSymbol(text, ecLevel);
}

QrResult<std::vector<uint8_t>> createQrPicture(std::string_view text,
                                               std::optional<std::string_view> level, int width,
                                               int height, uint32_t background,
                                               uint32_t foreground) {
    auto symbol = createQrSymbol(text, level);
    if (!symbol) return symbol.error();

    if (width <= 0) width = kDefaultSize;
    if (height <= 0) height = kDefaultSize;

    // Scale into the render area and draw the picture's part of it.
    const PictureLayout layout = pictureLayout(symbol.value().matrixWidth(), width, height);
    const ModuleMatrix rendered = renderModules(symbol.value(), layout);
    return drawBmp(rendered, width, height, background, foreground);
}

}  // namespace korvel::qr
