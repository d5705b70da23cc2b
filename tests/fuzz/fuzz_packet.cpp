// Received bytes through the completeness rule the server holds reads by, the
// packet decoder, then the field splitter, the packet and registration readers
// and half-width folding. The cipher turns every mutation of the bytes into
// noise, so the same readers also take the input itself as packet text.
#include <cstdint>
#include <string>
#include <string_view>

#include "FuzzSupport.h"
#include "link/LinkCodec.h"
#include "link/LinkPacket.h"
#include "link/PacketCompleteness.h"
#include "settings/LinkKey.h"
#include "text/HalfWidth.h"

using namespace korvel;

namespace {

void readFields(std::string_view text) {
    for (const std::string& field : text::splitFields(text, "$#$")) text::readInt(field);
    link::parseRegistration(text);
    const auto packet = link::parseLinkPacket(text);
    if (!packet) return;
    const std::string folded = text::foldHalfWidth(packet->payload);
    text::charCount(folded);
    // Folding keeps character boundaries, so folded text has nothing left to fold.
    fuzz::require(text::foldHalfWidth(folded) == folded, "folding is idempotent");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view bytes = fuzz::asText(data, size);
    const std::string_view key = settings::kDefaultLinkKey;
    readFields(link::decodePacket(bytes, key));
    readFields(bytes);
    // The server judges every read with it; any bytes must get an answer.
    link::packetCompleteness(bytes, key);

    // What a phone writes reads back as it was, up to its first zero byte.
    fuzz::require(link::decodePacket(link::encodePacket(bytes, key), key) ==
                      bytes.substr(0, bytes.find('\0')),
                  "decodePacket(encodePacket(text)) == text");
    fuzz::require(link::hexToBytes(link::bytesToHex(bytes)) == bytes,
                  "hexToBytes(bytesToHex(bytes)) == bytes");
    return 0;
}
