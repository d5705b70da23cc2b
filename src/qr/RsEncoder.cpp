#include "qr/RsEncoder.h"

#include <array>
#include <cassert>
#include <mutex>
#include <optional>

namespace korvel::qr {
namespace {
constexpr const char* kSource = "RS编码器类";

GfPoly buildGenerator(const GF256& field, int n) {
    GfPoly g(field, {1});
    for (int i = 0; i < n; ++i) {
        // Same field throughout: multiply cannot fail here.
        g = g.multiply(GfPoly(field, {1, field.exp(i)})).value();
    }
    return g;
}

struct GeneratorCache {
    std::array<std::once_flag, 256> built;
    std::array<std::optional<GfPoly>, 256> polys;
};

GeneratorCache& generatorCache() {
    static GeneratorCache cache;
    return cache;
}
}  // namespace

QrResult<RsEncoder> RsEncoder::create(const GF256& field) {
    if (field.primitive() != GF256::kQrPrimitive)
        return makeError(kSource, "RS编码器", "GF标识不相同");
    return RsEncoder(GF256::qrField());
}

const GfPoly& RsEncoder::generator(int n) const {
    assert(n >= 1 && n <= 255);
    GeneratorCache& cache = generatorCache();
    std::call_once(cache.built[static_cast<size_t>(n)],
                   [&] { cache.polys[static_cast<size_t>(n)] = buildGenerator(*field_, n); });
    return *cache.polys[static_cast<size_t>(n)];
}

QrResult<std::vector<uint8_t>> RsEncoder::encode(std::span<const uint8_t> data, int n) const {
    if (n == 0) return makeError(kSource, "编码", "没有容错字节");
    if (data.empty()) return makeError(kSource, "编码", "未提供数据字节");
    assert(n > 0 && data.size() + static_cast<size_t>(n) <= 255);
    // The generator is monic; its other coefficients as logs turn each step into table reads.
    const std::vector<uint8_t>& g = generator(n).coefficients();
    std::array<int, 256> gLog{};
    for (int j = 1; j <= n; ++j) {
        uint8_t c = g[static_cast<size_t>(j)];
        gLog[static_cast<size_t>(j)] = c == 0 ? -1 : field_->log(c);
    }

    // remainder[0..n-1]: the running remainder, highest degree first (an LFSR division).
    std::vector<uint8_t> remainder(static_cast<size_t>(n), 0);
    for (uint8_t d : data) {
        uint8_t factor = d ^ remainder[0];
        std::copy(remainder.begin() + 1, remainder.end(), remainder.begin());
        remainder.back() = 0;
        if (factor == 0) continue;
        int factorLog = field_->log(factor);
        for (int j = 0; j < n; ++j) {
            int cLog = gLog[static_cast<size_t>(j + 1)];
            if (cLog >= 0) remainder[static_cast<size_t>(j)] ^= field_->exp(factorLog + cLog);
        }
    }
    return remainder;
}

}  // namespace korvel::qr
