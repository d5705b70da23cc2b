#pragma once
// Packet texts as the phone app builds them. Inputs are UTF-8 (the command
// line); packets are GBK, enciphered and hex-written by encodePacket.
#include <optional>
#include <string>
#include <vector>

namespace korvel::phone {

struct PhoneIdentity {
    std::string key;     // link key (pass and RC4 key)
    std::string device;  // device id as the phone sends it (UTF-8)
    std::string pass;    // field 1 when it should differ from the key (UTF-8)
};

// "check_connect"
std::string probeText();
// "check_connect$#$ID[$#$VERSION]"
std::string registrationText(const std::string& deviceUtf8, const std::optional<long>& version);
// pass, count, device, payload, command[, progress]; count is the payload's
// character count after half-width folding unless `count` is given.
std::string dataText(const PhoneIdentity& who, const std::string& payloadUtf8,
                     const std::string& command, const std::optional<std::string>& progress,
                     const std::optional<long>& count);

// One record "date|time|user|barcode|remark" (UTF-8) as the SQL value list
// ('date','time','user','barcode','remark'), quotes doubled.
std::optional<std::string> recordValueList(const std::string& record);
// The value lists joined by commas, cut into `chunks` pieces at record
// boundaries (a piece after the first starts with its comma).
std::vector<std::string> uploadChunks(const std::vector<std::string>& valueLists, size_t chunks);

}  // namespace korvel::phone
