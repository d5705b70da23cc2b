#pragma once
// Arithmetic in GF(2^8): addition is exclusive-or, multiplication goes through
// log/antilog tables of the field's generator.
#include <array>
#include <cassert>
#include <cstdint>

namespace korvel::qr {

class GF256 {
public:
    // The field of QR codes: x^8 + x^4 + x^3 + x^2 + 1 (0x11D), generator 2.
    static constexpr int kQrPrimitive = 0x11D;

    // The QR field, built once on first use and read-only afterwards.
    static const GF256& qrField();

    // A field of another primitive polynomial (degree 8, 0x100 <= primitive <= 0x1FF).
    explicit GF256(int primitive);

    int primitive() const { return primitive_; }

    static uint8_t add(uint8_t a, uint8_t b) { return a ^ b; }

    // 2^e, 0 <= e <= 509 (the table is doubled so a sum of two logs needs no reduction).
    uint8_t exp(int e) const {
        assert(e >= 0 && e < 510);
        return exp_[e];
    }
    // log2(a), 1 <= a <= 255.
    int log(uint8_t a) const {
        assert(a != 0);
        return log_[a];
    }
    // a^-1, 1 <= a <= 255.
    uint8_t inverse(uint8_t a) const {
        assert(a != 0);
        return exp_[255 - log_[a]];
    }
    uint8_t multiply(uint8_t a, uint8_t b) const {
        if (a == 0 || b == 0) return 0;
        return exp_[log_[a] + log_[b]];
    }

    bool operator==(const GF256& other) const { return primitive_ == other.primitive_; }

private:
    int primitive_;
    std::array<uint8_t, 510> exp_{};
    std::array<uint8_t, 256> log_{};
};

}  // namespace korvel::qr
