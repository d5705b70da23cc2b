#include "settings/NameCodec.h"

#include <array>
#include <random>

namespace korvel::settings {
namespace {

constexpr std::array<int, 256> makePositions() {
    std::array<int, 256> positions{};
    for (auto& p : positions) p = -1;
    for (std::size_t i = 0; i < kNameCodecAlphabet.size(); ++i) {
        positions[static_cast<unsigned char>(kNameCodecAlphabet[i])] = static_cast<int>(i);
    }
    return positions;
}
constexpr std::array<int, 256> kPositions = makePositions();

static_assert(kNameCodecAlphabet.size() == 62);

}  // namespace

std::string encodeMap(std::string_view gbk, const CodecRandom& nextRandom) {
    std::string out;
    out.reserve(gbk.size() * 2);
    for (const char c : gbk) {
        const unsigned r = nextRandom() % 6;
        const unsigned a = static_cast<unsigned char>(c) ^ r;  // 0-255
        out += kNameCodecAlphabet[a % 62];
        out += kNameCodecAlphabet[(a / 62) * 8 + r];  // at most 4 * 8 + 5 = 37
    }
    return out;
}

std::string encodeMap(std::string_view gbk) {
    thread_local std::mt19937 engine{std::random_device{}()};
    thread_local std::uniform_int_distribution<unsigned> draw(0, 5);
    return encodeMap(gbk, [] { return draw(engine); });
}

std::string decodeMap(std::string_view stored) {
    std::string out;
    out.reserve(stored.size() / 2);
    for (std::size_t i = 0; i + 1 < stored.size(); i += 2) {
        const int x1 = kPositions[static_cast<unsigned char>(stored[i])];
        const int x2 = kPositions[static_cast<unsigned char>(stored[i + 1])];
        if (x1 < 0 || x2 < 0) break;
        const int q = x2 / 8;
        const int r = x2 - 8 * q;
        const auto byte = static_cast<unsigned char>(((q * 62 + x1) ^ r) & 0xFF);
        if (byte == 0) break;
        out += static_cast<char>(byte);
    }
    return out;
}

}  // namespace korvel::settings
