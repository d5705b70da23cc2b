#pragma once
// Polynomials over GF256, coefficients stored from the highest degree down.
// A polynomial is never stored with a leading zero, except the zero polynomial "0".
#include <cstdint>
#include <utility>
#include <vector>

#include "qr/GF256.h"
#include "qr/QrError.h"

namespace korvel::qr {

class GfPoly {
public:
    // coefficients: highest degree first, not empty; leading zeros are dropped.
    GfPoly(const GF256& field, std::vector<uint8_t> coefficients);

    // coefficient × x^degree; degree >= 0.
    static QrResult<GfPoly> monomial(const GF256& field, int degree, uint8_t coefficient);

    const GF256& field() const { return *field_; }
    const std::vector<uint8_t>& coefficients() const { return coefficients_; }
    int degree() const { return static_cast<int>(coefficients_.size()) - 1; }
    bool isZero() const { return coefficients_[0] == 0; }
    // Coefficient of x^degree, 0 <= degree; 0 above the polynomial's degree.
    uint8_t coefficient(int degree) const;

    QrResult<GfPoly> addOrSubtract(const GfPoly& other) const;
    QrResult<GfPoly> multiply(const GfPoly& other) const;
    // this × coefficient × x^degree; degree >= 0.
    QrResult<GfPoly> multiplyByMonomial(int degree, uint8_t coefficient) const;
    // (quotient, remainder) of this ÷ divisor.
    QrResult<std::pair<GfPoly, GfPoly>> divide(const GfPoly& divisor) const;

private:
    const GF256* field_;
    std::vector<uint8_t> coefficients_;
};

}  // namespace korvel::qr
