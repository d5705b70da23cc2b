#include "check/IsolatedRead.h"

#include <cstdint>
#include <new>

#include "check/ListLimits.h"

namespace korvel::check {
namespace {

void putText(std::string& out, std::string_view s) {
    const auto n = static_cast<uint32_t>(s.size());
    for (int shift = 0; shift < 32; shift += 8) out += static_cast<char>((n >> shift) & 0xFF);
    out += s;
}

bool getText(std::string_view& in, std::string& s) {
    if (in.size() < 4) return false;
    uint32_t n = 0;
    for (int i = 0; i < 4; ++i) n |= uint32_t{static_cast<unsigned char>(in[i])} << (8 * i);
    in.remove_prefix(4);
    if (in.size() < n) return false;
    s.assign(in.substr(0, n));
    in.remove_prefix(n);
    return true;
}

}  // namespace

std::string encodeList(const BarcodeList& list) {
    std::string out(1, list.ok ? '1' : '0');
    putText(out, list.error);
    for (const std::string& b : list.barcodes) putText(out, b);
    return out;
}

bool decodeList(std::string_view in, BarcodeList& list) {
    if (in.empty()) return false;
    list.ok = in.front() == '1';
    in.remove_prefix(1);
    if (!getText(in, list.error)) return false;
    std::string b;
    while (!in.empty()) {
        if (!getText(in, b)) return false;
        list.barcodes.push_back(b);
    }
    return true;
}

BarcodeList runReader(const std::function<BarcodeList()>& read) {
    try {
        return read();
    } catch (const std::bad_alloc&) {
        BarcodeList refused;
        refused.error = outOfMemory();
        return refused;
    }
}

}  // namespace korvel::check
