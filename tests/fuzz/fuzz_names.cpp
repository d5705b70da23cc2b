// The device-name codec and map. The input's lines are: a stored (encoded)
// map or plain map text, a device id, a nickname and a new nickname.
#include <cstdint>
#include <string>
#include <string_view>

#include "FuzzSupport.h"
#include "settings/DeviceNameMap.h"
#include "settings/NameCodec.h"

using namespace korvel;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view input = fuzz::asText(data, size);
    const auto lines = fuzz::splitAt(input, '\n');
    const std::string_view id = fuzz::pieceAt(lines, 1);
    const std::string_view nickname = fuzz::pieceAt(lines, 2);
    const std::string_view newNickname = fuzz::pieceAt(lines, 3);

    // Random values beyond 0-5 are allowed and reduced, so the source runs past them.
    unsigned next = 0;
    const std::string encoded = settings::encodeMap(input, [&next] { return next++ % 9; });
    fuzz::require(settings::decodeMap(encoded) == input.substr(0, input.find('\0')),
                  "decodeMap(encodeMap(text)) == text up to a zero byte");

    for (const std::string& text : {settings::decodeMap(lines[0]), std::string(lines[0])}) {
        settings::DeviceNameMap map(text);
        map.displayName(id);
        map.addDeviceIfMissing(id, nickname);
        map.setNickname(id, nickname, newNickname);
        map.displayName(id);
        map.removeDevice(id, newNickname);
        map.deviceIds();
    }
    return 0;
}
