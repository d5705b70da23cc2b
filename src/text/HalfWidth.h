#pragma once
// Byte rules on GBK text shared by the link, the store and the settings:
// half-width folding, character count, integer reading and field splitting.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace korvel::text {

// Full-width ASCII forms (A3A1..A3FE), the ideographic space (A1A1), the
// full-width tilde (A1AB) and the stars (A1EE, A1EF) become ASCII; every other
// pair stays. A lead byte at the very end with no second byte is dropped.
std::string foldHalfWidth(std::string_view gbk);

// Characters in GBK text: a byte below 0x80 is one, a byte 0x80-0xFF is one
// together with the byte after it.
int64_t charCount(std::string_view gbk);

// Folds, skips leading white space, takes an optional sign and the decimal
// digits after it; stops at the first other character. No digits gives 0.
// Values beyond the 64-bit range saturate.
int64_t readInt(std::string_view gbk);

// Splits at `separator`, recognised only where a character starts. Empty
// fields between separators count; a trailing separator adds no empty last
// field; empty text has no fields.
std::vector<std::string> splitFields(std::string_view gbk, std::string_view separator);

// True when the byte starts a two-byte GBK character.
inline bool isLeadByte(unsigned char b) { return b >= 0x80; }

}  // namespace korvel::text
