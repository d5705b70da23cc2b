#include "qr/GF256.h"

namespace korvel::qr {

GF256::GF256(int primitive) : primitive_(primitive) {
    assert(primitive >= 0x100 && primitive <= 0x1FF);
    int x = 1;
    for (int i = 0; i < 255; ++i) {
        exp_[i] = static_cast<uint8_t>(x);
        exp_[i + 255] = static_cast<uint8_t>(x);
        x <<= 1;
        if (x & 0x100) x ^= primitive;
    }
    for (int i = 0; i < 255; ++i) log_[exp_[i]] = static_cast<uint8_t>(i);
}

const GF256& GF256::qrField() {
    static const GF256 field(kQrPrimitive);
    return field;
}

}  // namespace korvel::qr
