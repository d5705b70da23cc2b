#include "link/LinkCodec.h"

#include <array>
#include <cstdint>

namespace korvel::link {
namespace {

std::string_view upToZero(std::string_view s) {
    size_t z = s.find('\0');
    return z == std::string_view::npos ? s : s.substr(0, z);
}

int hexValue(unsigned char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return 0;
}

// Drops 0x20 and the GBK ideographic space; walks character by character so
// that an A1 A1 pair is only recognised where a character starts.
std::string withoutSpaces(std::string_view s) {
    std::string out;
    out.reserve(s.size());
    for (size_t i = 0; i < s.size();) {
        unsigned char c = static_cast<unsigned char>(s[i]);
        if (c == 0x20) {
            ++i;
        } else if (c >= 0x80 && i + 1 < s.size()) {
            if (!(c == 0xA1 && static_cast<unsigned char>(s[i + 1]) == 0xA1))
                out.append(s.substr(i, 2));
            i += 2;
        } else {
            out.push_back(s[i]);
            ++i;
        }
    }
    return out;
}

// The state right after the key schedule depends on the key alone; every
// packet starts from a copy of it.
const std::array<uint8_t, 256>& scheduledState(std::string_view key) {
    thread_local std::string cachedKey;
    thread_local std::array<uint8_t, 256> cached{};
    thread_local bool valid = false;
    if (valid && cachedKey == key) return cached;
    for (int i = 0; i < 256; ++i) cached[i] = static_cast<uint8_t>(i);
    uint8_t j = 0;
    for (int i = 0; i < 256; ++i) {
        j = static_cast<uint8_t>(j + cached[i] + static_cast<uint8_t>(key[i % key.size()]));
        std::swap(cached[i], cached[j]);
    }
    cachedKey.assign(key);
    valid = true;
    return cached;
}

}  // namespace

std::string rc4(std::string_view key, std::string_view bytes) {
    std::string out(bytes);
    if (key.empty()) return out;
    std::array<uint8_t, 256> s = scheduledState(key);
    uint8_t a = 0;
    uint8_t b = 0;
    for (char& c : out) {
        a = static_cast<uint8_t>(a + 1);
        b = static_cast<uint8_t>(b + s[a]);
        std::swap(s[a], s[b]);
        c = static_cast<char>(static_cast<uint8_t>(c) ^ s[static_cast<uint8_t>(s[a] + s[b])]);
    }
    return out;
}

std::string hexToBytes(std::string_view hex) {
    std::string digits = withoutSpaces(hex);
    std::string out;
    out.reserve(digits.size() / 2 + 1);
    size_t i = 0;
    for (; i + 1 < digits.size(); i += 2) {
        int hi = hexValue(static_cast<unsigned char>(digits[i]));
        int lo = hexValue(static_cast<unsigned char>(digits[i + 1]));
        out.push_back(static_cast<char>(hi * 16 + lo));
    }
    if (i < digits.size())
        out.push_back(static_cast<char>(hexValue(static_cast<unsigned char>(digits[i]))));
    return out;
}

std::string bytesToHex(std::string_view bytes) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(bytes.size() * 2);
    for (char c : bytes) {
        auto b = static_cast<unsigned char>(c);
        out.push_back(kDigits[b >> 4]);
        out.push_back(kDigits[b & 15]);
    }
    return out;
}

std::string decodePacket(std::string_view received, std::string_view key) {
    std::string_view text = upToZero(received);
    if (text.empty()) return {};
    std::string plain = rc4(key, hexToBytes(text));
    plain.resize(upToZero(plain).size());
    return plain;
}

std::string encodePacket(std::string_view text, std::string_view key) {
    return bytesToHex(rc4(key, text));
}

}  // namespace korvel::link
