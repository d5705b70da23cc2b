#pragma once
// The phone packet wire form: GBK text, RC4 under the link key from a fresh
// state, written as hexadecimal digits. Decoding never fails: nonsense in gives
// text that the handler's checks reject.
#include <string>
#include <string_view>

namespace korvel::link {

// RC4 (ARC4) of `bytes` under `key`, state built afresh, no keystream dropped.
// The same call enciphers and deciphers.
std::string rc4(std::string_view key, std::string_view bytes);

// Received bytes to packet text: up to the first zero byte; empty stays empty;
// half-width spaces and GBK full-width spaces (A1 A1) removed; hex pairs in
// either case (a lone last digit is a byte 0-15; a non-digit counts as 0);
// RC4 under `key`; the result up to its first zero byte.
std::string decodePacket(std::string_view received, std::string_view key);

// Packet text (GBK) to the wire form a phone sends: RC4 under `key`, two
// upper-case hex digits per byte.
std::string encodePacket(std::string_view text, std::string_view key);

// Raw bytes to upper-case hex digits and back (hexToBytes follows the decoding
// rules above: spaces skipped, odd last digit, non-digits as 0).
std::string bytesToHex(std::string_view bytes);
std::string hexToBytes(std::string_view hex);

}  // namespace korvel::link
