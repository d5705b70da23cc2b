#pragma once
// An ordered sequence of bits, packed most significant bit first into bytes, so the
// sequence of a whole number of bytes is its codewords as they are.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "qr/QrError.h"

namespace korvel::qr {

class BitVector {
public:
    BitVector() = default;

    // Appends one bit; only 0 and 1 are accepted.
    QrStatus appendBit(int bit);
    // Appends the lowest n bits of value, most significant first; 0 <= n <= 32.
    void appendBits(uint32_t value, int n);
    void appendVector(const BitVector& other);

    // Bit i, 0 <= i < size().
    QrResult<int> bit(size_t i) const;
    // Bit i without the range check, for loops that stay inside 0 <= i < size().
    int bitUnchecked(size_t i) const { return (bytes_[i >> 3] >> (7 - (i & 7))) & 1; }

    size_t size() const { return size_; }
    // (size + 7) / 8.
    size_t sizeInBytes() const { return (size_ + 7) / 8; }
    // The packed bytes; the last one is padded with 0 bits.
    const std::vector<uint8_t>& bytes() const { return bytes_; }

protected:
    enum class Form { plain, extended };
    explicit BitVector(Form form) : form_(form) {}
    const char* sourceName() const;
    std::vector<uint8_t>& mutableBytes() { return bytes_; }

private:
    Form form_ = Form::plain;
    std::vector<uint8_t> bytes_;
    size_t size_ = 0;
};

// The extended form, which can also be combined by exclusive-or.
class XorBitVector : public BitVector {
public:
    XorBitVector() : BitVector(Form::extended) {}

    // this ^= other; both of the same length.
    QrStatus xorWith(const BitVector& other);
};

}  // namespace korvel::qr
