#include "link/PacketCompleteness.h"

#include <cstdint>
#include <string>
#include <vector>

#include "link/LinkCodec.h"
#include "link/LinkPacket.h"
#include "link/LinkTexts.h"
#include "text/HalfWidth.h"

namespace korvel::link {
namespace {

constexpr std::string_view kCommands[] = {command::kAdd, command::kDel, command::kUploadAll,
                                          command::kUploadChanged};

bool isLead(char c) { return text::isLeadByte(static_cast<unsigned char>(c)); }

bool isHexDigit(unsigned char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

bool knownCommand(std::string_view c) {
    for (std::string_view k : kCommands)
        if (c == k) return true;
    return false;
}

int64_t characters(std::string_view gbk) { return text::charCount(text::foldHalfWidth(gbk)); }

// GBK as a phone writes it: a lead byte 81-FE and a second byte 40-FE other
// than 7F. A lead byte at the very end is a character begun.
bool isGbk(std::string_view t) {
    for (size_t i = 0; i < t.size();) {
        const auto b = static_cast<unsigned char>(t[i]);
        if (b < 0x80) {
            ++i;
            continue;
        }
        if (b == 0x80 || b == 0xFF) return false;
        if (i + 1 == t.size()) return true;
        const auto second = static_cast<unsigned char>(t[i + 1]);
        if (second < 0x40 || second == 0x7F || second == 0xFF) return false;
        i += 2;
    }
    return true;
}

bool hasControl(std::string_view field) {
    for (char c : field) {
        const auto b = static_cast<unsigned char>(c);
        if (b < 0x20 || b == 0x7F) return true;
    }
    return false;
}

// The count a phone writes: decimal digits.
bool isCount(std::string_view field) {
    for (char c : field)
        if (c < '0' || c > '9') return false;
    return true;
}

// The text split at the separator as the handler splits it, except that the
// last field is the one still being written: it is there even when empty.
std::vector<std::string_view> openFields(std::string_view t) {
    std::vector<std::string_view> fields;
    size_t start = 0;
    for (size_t i = 0; i < t.size();) {
        if (t.substr(i, kSeparator.size()) == kSeparator) {
            fields.push_back(t.substr(start, i - start));
            i += kSeparator.size();
            start = i;
        } else {
            i += isLead(t[i]) ? 2 : 1;
        }
    }
    fields.push_back(t.substr(start));
    return fields;
}

// A lead byte at the end has its second byte still to come.
bool endsInsideCharacter(std::string_view field) {
    size_t i = 0;
    while (i < field.size()) i += isLead(field[i]) ? 2 : 1;
    return i > field.size();
}

// How many bytes at the end of `field` are a separator begun ("$" or "$#").
size_t separatorBegun(std::string_view field) {
    size_t last = std::string_view::npos;
    size_t beforeLast = std::string_view::npos;
    for (size_t i = 0; i < field.size(); i += isLead(field[i]) ? 2 : 1) {
        beforeLast = last;
        last = i;
    }
    if (last != std::string_view::npos && field.substr(last) == kSeparator.substr(0, 1)) return 1;
    if (beforeLast != std::string_view::npos && field.substr(beforeLast) == kSeparator.substr(0, 2))
        return 2;
    return 0;
}

std::string_view withoutSeparatorBegun(std::string_view field) {
    return field.substr(0, field.size() - separatorBegun(field));
}

bool passCanGrow(std::string_view pass, std::string_view key) {
    return key.starts_with(pass) ||
           (separatorBegun(pass) > 0 && withoutSeparatorBegun(pass) == key);
}

// The payload is the field still being written.
bool payloadCanGrow(std::string_view payload, int64_t count) {
    // A character begun is not counted yet: its second byte makes it one.
    const int64_t sofar = characters(payload);
    if (count > sofar) return true;
    // The field may end right here.
    if (count == sofar && !endsInsideCharacter(payload)) return true;
    return separatorBegun(payload) > 0 && count == characters(withoutSeparatorBegun(payload));
}

bool commandCanGrow(std::string_view command) {
    if (separatorBegun(command) > 0 && knownCommand(withoutSeparatorBegun(command))) return true;
    // A known word begun, or a whole one that more fields may follow.
    for (std::string_view k : kCommands)
        if (k.starts_with(command)) return true;
    return false;
}

// Text a phone can have written: GBK, with control characters only in the
// payload of a data packet (a barcode, records, statements), a count of
// digits. Bytes deciphered from the middle of another packet's keystream, as
// when a leftover beginning is joined with the next packet, fail this at once.
bool isPhoneText(std::string_view t, const std::vector<std::string_view>& f) {
    if (!isGbk(t)) return false;
    const bool data = f.size() >= 2 && t.find(kRegistrationMarker) == std::string_view::npos;
    if (data && !isCount(f.size() == 2 ? withoutSeparatorBegun(f[1]) : f[1])) return false;
    for (size_t i = 0; i < f.size(); ++i)
        if (!(data && i == 3) && hasControl(f[i])) return false;
    return true;
}

// Some continuation of `t` is a packet that the handler acts on; only texts
// that begin as a phone's packets begin count.
bool canGrow(std::string_view t, const std::vector<std::string_view>& f, std::string_view key) {
    if (kRegistrationMarker.starts_with(t)) return true;  // nothing yet, the probe, a registration
    if (t.find(kRegistrationMarker) != std::string_view::npos) return true;
    if (f.size() == 1) return passCanGrow(f[0], key);
    if (f[0] != key) return false;
    if (f.size() == 2) return true;  // the count is being written
    const int64_t count = text::readInt(f[1]);
    if (f.size() == 3) return true;  // the device id is being written
    if (f.size() == 4) return payloadCanGrow(f[3], count);
    if (count != characters(f[3])) return false;
    if (f.size() == 5) return commandCanGrow(f[4]);
    return knownCommand(f[4]);  // field 6 and later can always go on
}

// `t` as it stands is a packet the handler acts on fully, as a phone sends it.
bool isWhole(std::string_view t, const std::vector<std::string_view>& f, std::string_view key) {
    if (t == kProbe || t == " ") return true;
    // A separator announces another field; a lead byte, the rest of its character.
    if (f.back().empty() || endsInsideCharacter(f.back())) return false;
    if (t.find(kRegistrationMarker) != std::string_view::npos)
        return parseRegistration(t).device.has_value();
    const std::optional<LinkPacket> p = parseLinkPacket(t);
    if (!p || p->pass != key) return false;
    const std::string payload = text::foldHalfWidth(p->payload);
    if (p->count != text::charCount(payload)) return false;
    if (p->command == command::kAdd || p->command == command::kDel) return true;
    if (p->command != command::kUploadAll && p->command != command::kUploadChanged) return false;
    // The marker as payload ends an upload at once; any other upload packet
    // needs its progress, which is not just the marker's beginning.
    if (payload == kLastMarker) return true;
    return p->fieldCount >= 6 &&
           (p->progress == kLastMarker || !kLastMarker.starts_with(p->progress));
}

}  // namespace

Completeness packetCompleteness(std::string_view received, std::string_view key) {
    // The hex digits as the decoder takes them (spaces dropped); anything else
    // there turns the packet into nonsense whatever follows.
    std::string digits;
    digits.reserve(received.size());
    bool spaceBegun = false;  // a last A1 may be the first half of a full-width space
    for (size_t i = 0; i < received.size();) {
        const auto c = static_cast<unsigned char>(received[i]);
        if (c == ' ') {
            ++i;
        } else if (c == 0xA1 && i + 1 == received.size()) {
            spaceBegun = true;
            ++i;
        } else if (c == 0xA1 && static_cast<unsigned char>(received[i + 1]) == 0xA1) {
            i += 2;
        } else if (isHexDigit(c)) {
            digits.push_back(static_cast<char>(c));
            ++i;
        } else {
            return Completeness::Never;  // includes a zero byte: the decoder stops there
        }
    }
    // An odd last digit is half of a byte that is still coming.
    const bool byteBegun = digits.size() % 2 == 1;
    if (byteBegun) digits.pop_back();
    const std::string t = rc4(key, hexToBytes(digits));
    // The decoded text ends at a zero byte: nothing after it can count.
    if (t.find('\0') != std::string::npos) return Completeness::Never;
    const std::vector<std::string_view> f = openFields(t);
    if (!isPhoneText(t, f)) return Completeness::Never;
    const bool grows = canGrow(t, f, key);
    if (byteBegun) return grows ? Completeness::Partial : Completeness::Never;
    const bool whole = isWhole(t, f, key);
    if (spaceBegun) return whole || grows ? Completeness::Partial : Completeness::Never;
    if (whole) return Completeness::Whole;
    return grows ? Completeness::Partial : Completeness::Never;
}

}  // namespace korvel::link
