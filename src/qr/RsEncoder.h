#pragma once
// Reed-Solomon error-correction codewords over the QR field.
#include <cstdint>
#include <span>
#include <vector>

#include "qr/GF256.h"
#include "qr/GfPoly.h"
#include "qr/QrError.h"

namespace korvel::qr {

class RsEncoder {
public:
    // Only the QR field (0x11D) is accepted.
    static QrResult<RsEncoder> create(const GF256& field);

    // The generator polynomial of degree n: (x - 2^0)(x - 2^1)...(x - 2^(n-1)), 1 <= n <= 255.
    // Each degree is built once per process and shared read-only afterwards.
    const GfPoly& generator(int n) const;

    // The n error-correction codewords of one block: the remainder of data(x) × x^n divided
    // by the generator of degree n, leading zeros kept. 1 <= data.size(), 1 <= n,
    // data.size() + n <= 255.
    QrResult<std::vector<uint8_t>> encode(std::span<const uint8_t> data, int n) const;

private:
    explicit RsEncoder(const GF256& field) : field_(&field) {}
    const GF256* field_;
};

}  // namespace korvel::qr
