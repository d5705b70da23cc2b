#include "link/PacketCompleteness.h"

#include <algorithm>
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

bool isLeadByteAt(std::string_view t, size_t i) { return isLead(t[i]); }

}  // namespace

PacketScan::PacketScan(std::string key) : key_(std::move(key)) {
    for (int k = 0; k < 256; ++k) s_[k] = static_cast<uint8_t>(k);
    if (key_.empty()) return;
    uint8_t j = 0;
    for (int k = 0; k < 256; ++k) {
        j = static_cast<uint8_t>(j + s_[k] + static_cast<uint8_t>(key_[k % key_.size()]));
        std::swap(s_[k], s_[j]);
    }
}

void PacketScan::decipher(uint8_t byte) {
    if (key_.empty()) {
        text_.push_back(static_cast<char>(byte));
        return;
    }
    i_ = static_cast<uint8_t>(i_ + 1);
    j_ = static_cast<uint8_t>(j_ + s_[i_]);
    std::swap(s_[i_], s_[j_]);
    text_.push_back(static_cast<char>(byte ^ s_[static_cast<uint8_t>(s_[i_] + s_[j_])]));
}

void PacketScan::append(std::string_view bytes) {
    // The hex digits as the decoder takes them (spaces dropped); anything else
    // there turns the packet into nonsense whatever follows.
    for (char ch : bytes) {
        if (notHex_) break;
        const auto c = static_cast<unsigned char>(ch);
        if (spaceBegun_) {
            spaceBegun_ = false;
            if (c == 0xA1) continue;
            notHex_ = true;  // an A1 that is not half of a full-width space
            break;
        }
        if (c == ' ') continue;
        if (c == 0xA1) {
            spaceBegun_ = true;
            continue;
        }
        if (!isHexDigit(c)) {
            notHex_ = true;  // includes a zero byte: the decoder stops there
            break;
        }
        const int v = c <= '9' ? c - '0' : (c | 0x20) - 'a' + 10;
        if (halfByte_ < 0) {
            halfByte_ = v;
        } else {
            decipher(static_cast<uint8_t>(halfByte_ * 16 + v));
            halfByte_ = -1;
        }
    }
    scan();
}

// Walks the new text character by character, as the handler splits it into
// fields, keeping what the judgement needs of each field.
void PacketScan::scan() {
    const std::string_view t = text_;
    while (scanned_ < t.size()) {
        const size_t at = scanned_;
        const auto c = static_cast<unsigned char>(t[at]);
        if (c == '$' && kSeparator.starts_with(t.substr(at, kSeparator.size()))) {
            if (t.size() - at < kSeparator.size()) break;  // a separator begun
            open().end = at;
            if (fields_.size() == 2)
                count_ = text::readInt(t.substr(open().start, at - open().start));
            if (at >= kProbe.size() && t.substr(at - kProbe.size(), kProbe.size()) == kProbe)
                marker_ = true;
            fields_.push_back(Field{at + kSeparator.size(), at + kSeparator.size()});
            scanned_ = at + kSeparator.size();
            continue;
        }
        if (isLeadByteAt(t, at)) {
            if (at + 1 == t.size()) break;  // its second byte is still coming
            const auto second = static_cast<unsigned char>(t[at + 1]);
            if (c == 0x80 || c == 0xFF || second < 0x40 || second == 0x7F || second == 0xFF)
                notGbk_ = true;
            open().digits = false;
            scanned_ += 2;
        } else {
            if (c == 0) zero_ = true;
            if (c < 0x20 || c == 0x7F) open().control = true;
            if (c < '0' || c > '9') open().digits = false;
            ++scanned_;
        }
        ++open().chars;
        open().end = scanned_;
    }
}

Completeness PacketScan::completeness() const {
    if (notHex_ || zero_ || notGbk_) return Completeness::Never;
    const std::string_view t = text_;
    const std::string_view tail = t.substr(scanned_);  // "", "$", "$#" or a lead byte
    const bool leadWaits = !tail.empty() && isLead(tail[0]);
    const size_t sepBegun = leadWaits ? 0 : tail.size();
    const size_t n = fields_.size();
    auto field = [&](size_t k) {
        const size_t end = k + 1 == n ? t.size() : fields_[k].end;
        return t.substr(fields_[k].start, end - fields_[k].start);
    };
    auto scannedPart = [&](size_t k) {
        return t.substr(fields_[k].start, fields_[k].end - fields_[k].start);
    };

    // Text a phone can have written: control characters only in the payload of
    // a data packet (a barcode, records, statements), a count of digits. Bytes
    // deciphered from the middle of another packet's keystream, as when a
    // leftover beginning is joined with the next packet, fail this at once.
    const bool data = n >= 2 && !marker_;
    if (data && !(fields_[1].digits && !(n == 2 && leadWaits))) return Completeness::Never;
    for (size_t k = 0; k < n; ++k)
        if (!(data && k == 3) && fields_[k].control) return Completeness::Never;

    // Some continuation is a packet that the handler acts on.
    auto canGrow = [&] {
        if (kRegistrationMarker.starts_with(t))
            return true;  // nothing yet, the probe, a registration
        if (marker_) return true;
        if (n == 1)
            return std::string_view(key_).starts_with(t) ||
                   (sepBegun > 0 && scannedPart(0) == key_);
        if (field(0) != key_) return false;
        if (n <= 3) return true;  // the count or the device id is being written
        if (n == 4) {
            // A character begun is not counted yet: its second byte makes it one.
            const int64_t sofar = fields_[3].chars + static_cast<int64_t>(sepBegun);
            if (count_ > sofar) return true;
            if (count_ == sofar && !leadWaits) return true;  // the field may end right here
            return sepBegun > 0 && count_ == fields_[3].chars;
        }
        if (count_ != fields_[3].chars) return false;
        if (n == 5) {
            if (sepBegun > 0 && knownCommand(scannedPart(4))) return true;
            // A known word begun, or a whole one that more fields may follow.
            for (std::string_view k : kCommands)
                if (k.starts_with(field(4))) return true;
            return false;
        }
        return knownCommand(field(4));  // field 6 and later can always go on
    };

    // The text as it stands is a packet the handler acts on fully.
    auto isWhole = [&] {
        if (t == kProbe || t == " ") return true;
        // A separator announces another field; a lead byte, the rest of its character.
        if (field(n - 1).empty() || leadWaits) return false;
        if (marker_) return true;  // a registration with its device id
        if (n < 4 || field(0) != key_) return false;
        const int64_t payloadChars =
            n == 4 ? fields_[3].chars + static_cast<int64_t>(sepBegun) : fields_[3].chars;
        if (count_ != payloadChars) return false;
        const std::string_view command = n >= 5 ? field(4) : command::kAdd;
        if (command == command::kAdd || command == command::kDel) return true;
        if (command != command::kUploadAll && command != command::kUploadChanged) return false;
        // The marker as payload ends an upload at once; any other upload packet
        // needs its progress, which is not just the marker's beginning.
        const std::string_view payload = field(3);
        if (payload.size() <= 2 * kLastMarker.size() && text::foldHalfWidth(payload) == kLastMarker)
            return true;
        if (n < 6) return false;
        const std::string_view progress = field(5);
        return progress == kLastMarker || !kLastMarker.starts_with(progress);
    };

    const bool grows = canGrow();
    if (halfByte_ >= 0) return grows ? Completeness::Partial : Completeness::Never;
    const bool whole = isWhole();
    if (spaceBegun_) return whole || grows ? Completeness::Partial : Completeness::Never;
    if (whole) return Completeness::Whole;
    return grows ? Completeness::Partial : Completeness::Never;
}

size_t PacketScan::wholeBeginning(std::string_view received) const {
    if (notHex_ || completeness() != Completeness::Never) return 0;
    std::string digits;
    digits.reserve(received.size());
    for (char c : received)
        if (isHexDigit(static_cast<unsigned char>(c))) digits.push_back(c);
    if (digits.size() < 4) return 0;
    // A whole packet ends soon after its payload (a command and a short
    // progress), or within a registration's few fields: the cut is looked for
    // there, so the search stays short however many bytes arrived.
    constexpr size_t kAfterPayload = 256;
    size_t from = 1;
    size_t reach = 512;
    if (fields_.size() >= 4 && !marker_) {
        const std::string_view t = text_;
        size_t at = fields_[3].start;
        for (int64_t chars = 0; at < t.size() && chars < count_; ++chars)
            at += isLead(t[at]) ? 2 : 1;
        from = std::max<size_t>(at, 1);
        reach = at + kAfterPayload;
    }
    // A packet begins with the key or the probe: that many bytes tell.
    const size_t headBytes = std::max(key_.size(), kRegistrationMarker.size()) + kSeparator.size();
    constexpr int kFullTries = 4;  // beginnings of a packet found in the rest
    int tries = 0;
    for (size_t k = std::min(reach, (digits.size() - 1) / 2); k >= from && tries < kFullTries;
         --k) {
        const std::string_view rest = std::string_view(digits).substr(2 * k);
        PacketScan head(key_);
        head.append(rest.substr(0, 2 * headBytes));
        if (head.completeness() == Completeness::Never) continue;
        ++tries;
        PacketScan whole(key_);
        whole.append(std::string_view(digits).substr(0, 2 * k));
        if (whole.completeness() != Completeness::Whole) continue;
        // The cut in the received bytes: right after the 2k-th hex digit.
        size_t seen = 0;
        for (size_t i = 0; i < received.size(); ++i)
            if (isHexDigit(static_cast<unsigned char>(received[i])) && ++seen == 2 * k)
                return i + 1;
    }
    return 0;
}

Completeness packetCompleteness(std::string_view received, std::string_view key) {
    PacketScan scan{std::string(key)};
    scan.append(received);
    return scan.completeness();
}

}  // namespace korvel::link
