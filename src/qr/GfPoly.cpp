#include "qr/GfPoly.h"

#include <algorithm>
#include <cassert>

namespace korvel::qr {
namespace {
constexpr const char* kSource = "GFP";
}

GfPoly::GfPoly(const GF256& field, std::vector<uint8_t> coefficients)
    : field_(&field), coefficients_(std::move(coefficients)) {
    assert(!coefficients_.empty());
    auto firstNonZero =
        std::find_if(coefficients_.begin(), coefficients_.end(), [](uint8_t c) { return c != 0; });
    if (firstNonZero == coefficients_.end()) {
        coefficients_.assign(1, 0);
    } else {
        coefficients_.erase(coefficients_.begin(), firstNonZero);
    }
}

QrResult<GfPoly> GfPoly::monomial(const GF256& field, int degree, uint8_t coefficient) {
    if (degree < 0) return makeError(kSource, "构造单项式", "度小于0");
    if (coefficient == 0) return GfPoly(field, {0});
    std::vector<uint8_t> c(static_cast<size_t>(degree) + 1, 0);
    c[0] = coefficient;
    return GfPoly(field, std::move(c));
}

uint8_t GfPoly::coefficient(int degree) const {
    assert(degree >= 0);
    if (degree > this->degree()) return 0;
    return coefficients_[coefficients_.size() - 1 - static_cast<size_t>(degree)];
}

QrResult<GfPoly> GfPoly::addOrSubtract(const GfPoly& other) const {
    if (!(*field_ == *other.field_)) return makeError(kSource, "加或减", "GF256信息不相同");
    if (isZero()) return other;
    if (other.isZero()) return *this;
    const auto& longer =
        coefficients_.size() >= other.coefficients_.size() ? coefficients_ : other.coefficients_;
    const auto& shorter = &longer == &coefficients_ ? other.coefficients_ : coefficients_;
    std::vector<uint8_t> sum(longer);
    size_t offset = longer.size() - shorter.size();
    for (size_t i = 0; i < shorter.size(); ++i) sum[offset + i] ^= shorter[i];
    return GfPoly(*field_, std::move(sum));
}

QrResult<GfPoly> GfPoly::multiply(const GfPoly& other) const {
    if (!(*field_ == *other.field_)) return makeError(kSource, "乘", "GF256信息不相同");
    if (isZero() || other.isZero()) return GfPoly(*field_, {0});
    std::vector<uint8_t> product(coefficients_.size() + other.coefficients_.size() - 1, 0);
    for (size_t i = 0; i < coefficients_.size(); ++i)
        for (size_t j = 0; j < other.coefficients_.size(); ++j)
            product[i + j] ^= field_->multiply(coefficients_[i], other.coefficients_[j]);
    return GfPoly(*field_, std::move(product));
}

QrResult<GfPoly> GfPoly::multiplyByMonomial(int degree, uint8_t coefficient) const {
    if (degree < 0) return makeError(kSource, "叠加单项式", "维度小于0");
    if (coefficient == 0) return GfPoly(*field_, {0});
    std::vector<uint8_t> product(coefficients_.size() + static_cast<size_t>(degree), 0);
    for (size_t i = 0; i < coefficients_.size(); ++i)
        product[i] = field_->multiply(coefficients_[i], coefficient);
    return GfPoly(*field_, std::move(product));
}

QrResult<std::pair<GfPoly, GfPoly>> GfPoly::divide(const GfPoly& divisor) const {
    if (!(*field_ == *divisor.field_)) return makeError(kSource, "分离", "GF256不同");
    if (divisor.isZero()) return makeError(kSource, "分离", "除数为0");
    // Long division in place: remainder[0..] holds the dividend, from the highest degree.
    const int divisorDegree = divisor.degree();
    const uint8_t inverseLead = field_->inverse(divisor.coefficients_[0]);
    std::vector<uint8_t> work(coefficients_);
    const int quotientLength = degree() - divisorDegree + 1;
    if (quotientLength <= 0 || isZero()) return std::pair{GfPoly(*field_, {0}), *this};
    std::vector<uint8_t> quotient(static_cast<size_t>(quotientLength), 0);
    for (int i = 0; i < quotientLength; ++i) {
        uint8_t lead = work[static_cast<size_t>(i)];
        if (lead == 0) continue;
        uint8_t scale = field_->multiply(lead, inverseLead);
        quotient[static_cast<size_t>(i)] = scale;
        for (int j = 0; j <= divisorDegree; ++j)
            work[static_cast<size_t>(i + j)] ^=
                field_->multiply(divisor.coefficients_[static_cast<size_t>(j)], scale);
    }
    // The remainder is the last divisorDegree coefficients (a constant divisor leaves "0").
    const size_t remainderLength = static_cast<size_t>(divisorDegree);
    std::vector<uint8_t> remainder(std::max<size_t>(remainderLength, 1), 0);
    for (size_t i = 0; i < remainderLength; ++i)
        remainder[remainder.size() - 1 - i] = work[work.size() - 1 - i];
    return std::pair{GfPoly(*field_, std::move(quotient)), GfPoly(*field_, std::move(remainder))};
}

}  // namespace korvel::qr
