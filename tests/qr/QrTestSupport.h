#pragma once
// Helpers shared by the QR tests.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "qr/BitVector.h"
#include "qr/QrError.h"
#include "text/Gbk.h"

namespace korvel::qr::testing {

inline std::string gbk(std::string_view utf8) { return korvel::text::utf8ToGbk(utf8); }

// The report of an error as UTF-8, for readable comparisons.
inline std::string reportUtf8(const QrError& e) { return korvel::text::gbkToUtf8(e.report()); }

inline std::vector<uint8_t> bytesOf(const BitVector& bits) {
    return std::vector<uint8_t>(bits.bytes().begin(),
                                bits.bytes().begin() + static_cast<long>(bits.sizeInBytes()));
}

// Data codewords per version and level (the standard's table of data capacity), written
// out independently of the encoder's block table. [version - 1][L, M, Q, H].
inline constexpr int kDataCodewords[40][4] = {
    {19, 16, 13, 9},          {34, 28, 22, 16},         {55, 44, 34, 26},
    {80, 64, 48, 36},         {108, 86, 62, 46},        {136, 108, 76, 60},
    {156, 124, 88, 66},       {194, 154, 110, 86},      {232, 182, 132, 100},
    {274, 216, 154, 122},     {324, 254, 180, 140},     {370, 290, 206, 158},
    {428, 334, 244, 180},     {461, 365, 261, 197},     {523, 415, 295, 223},
    {589, 453, 325, 253},     {647, 507, 367, 283},     {721, 563, 397, 313},
    {795, 627, 445, 341},     {861, 669, 485, 385},     {932, 714, 512, 406},
    {1006, 782, 568, 442},    {1094, 860, 614, 464},    {1174, 914, 664, 514},
    {1276, 1000, 718, 538},   {1370, 1062, 754, 596},   {1468, 1128, 808, 628},
    {1531, 1193, 871, 661},   {1631, 1267, 911, 701},   {1735, 1373, 985, 745},
    {1843, 1455, 1033, 793},  {1955, 1541, 1115, 845},  {2071, 1631, 1171, 901},
    {2191, 1725, 1231, 961},  {2306, 1812, 1286, 986},  {2434, 1914, 1354, 1054},
    {2566, 1992, 1426, 1096}, {2702, 2102, 1502, 1142}, {2812, 2216, 1582, 1222},
    {2956, 2334, 1666, 1276},
};

}  // namespace korvel::qr::testing
