#include "qr/BitVector.h"

#include <cassert>

namespace korvel::qr {

const char* BitVector::sourceName() const {
    return form_ == Form::plain ? "位向量类" : "位向量子类";
}

QrStatus BitVector::appendBit(int bit) {
    if (bit != 0 && bit != 1) return makeError(sourceName(), "追加位", "位数据只能是0或1");
    if ((size_ & 7) == 0) bytes_.push_back(0);
    if (bit) bytes_.back() |= static_cast<uint8_t>(0x80u >> (size_ & 7));
    ++size_;
    return qrOk();
}

void BitVector::appendBits(uint32_t value, int n) {
    assert(n >= 0 && n <= 32);
    for (int i = n - 1; i >= 0; --i) {
        if ((size_ & 7) == 0) bytes_.push_back(0);
        if ((value >> i) & 1u) bytes_.back() |= static_cast<uint8_t>(0x80u >> (size_ & 7));
        ++size_;
    }
}

void BitVector::appendVector(const BitVector& other) {
    if ((size_ & 7) == 0) {
        bytes_.insert(bytes_.end(), other.bytes_.begin(), other.bytes_.end());
        size_ += other.size_;
        return;
    }
    for (size_t i = 0; i < other.size_; ++i)
        appendBits(static_cast<uint32_t>(other.bitUnchecked(i)), 1);
}

QrResult<int> BitVector::bit(size_t i) const {
    if (i >= size_) return makeError(sourceName(), "取位值", "索引超限");
    return bitUnchecked(i);
}

QrStatus XorBitVector::xorWith(const BitVector& other) {
    if (size() != other.size())
        return makeError(sourceName(), "异或", "两个位向量长度不同，不能做异或运算。");
    std::vector<uint8_t>& mine = mutableBytes();
    for (size_t i = 0; i < mine.size(); ++i) mine[i] ^= other.bytes()[i];
    return qrOk();
}

}  // namespace korvel::qr
