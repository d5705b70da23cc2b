#pragma once
// The scrambled form in which the settings file keeps the device-name map, so that
// nicknames do not show in plain text. Two alphabet characters per byte; a fresh
// random value 0-5 is mixed into every byte, so one text has many stored forms.
#include <functional>
#include <string>
#include <string_view>

namespace korvel::settings {

// 62 characters, each ASCII letter and digit once, in the program's own order.
inline constexpr std::string_view kNameCodecAlphabet =
    "0P4hjy2cWLQNgBlHpEMt7kUsaoZCDnJVz9m16wbxYqO3XIFArd8e5fiKuvGSTR";

// The stored form of the plain default map (GBK "null=佚名#*#8f00b204e9800998=路人#*#").
inline constexpr std::string_view kDefaultEncodedMap =
    "ANvQALFWuymD21cZ4910AyxjShbQdPr0qBijehi4bLv0Ry5jehS4uPu0uygDutpZpo10Ayxj";

// Returns the random value for the next byte; only 0-5 are used (others are reduced).
using CodecRandom = std::function<unsigned()>;

// Encodes GBK bytes with random values from the system's random source.
std::string encodeMap(std::string_view gbk);
// Encodes with the given random source (tests and fixed forms).
std::string encodeMap(std::string_view gbk, const CodecRandom& nextRandom);

// Decodes pair by pair up to the first zero byte. Never fails: a lone last
// character is ignored and decoding stops at a pair holding a character outside
// the alphabet, so damaged text gives its intact beginning.
std::string decodeMap(std::string_view stored);

}  // namespace korvel::settings
