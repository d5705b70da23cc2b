#pragma once
// The fields of a decoded data packet, split on "$#$".
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace korvel::link {

struct LinkPacket {
    std::string pass;       // field 1: must equal the link key
    int64_t count = 0;      // field 2 read as an integer
    std::string device;     // field 3, lower-cased
    std::string payload;    // field 4 as received (not yet folded)
    std::string command;    // field 5; "add" when the packet has 4 fields
    std::string progress;   // field 6; empty when absent
    size_t fieldCount = 0;  // number of fields the text had
};

// A data packet from its text, or nothing when it has fewer than 4 fields.
std::optional<LinkPacket> parseLinkPacket(std::string_view text);

// Fields of a registration packet ("check_connect$#$id$#$version").
struct Registration {
    std::optional<std::string> device;  // field 2, lower-cased; absent without field 2
    int64_t version = 0;                // field 3 read as an integer; 0 when absent
};
Registration parseRegistration(std::string_view text);

// ASCII capitals to lower case; the second byte of a GBK pair is left alone.
std::string lowerDeviceId(std::string_view gbk);

// The longest device id a phone may send (a real phone sends 16 bytes).
inline constexpr size_t kMaxDeviceIdBytes = 128;
// A device id the receiver can keep: at most kMaxDeviceIdBytes, and free of
// the device-name map's separators ("=", "#*#") and of line breaks, which
// would let one id rewrite another device's entry or a history line.
bool isAcceptableDeviceId(std::string_view id);

}  // namespace korvel::link
