#pragma once
// Whether the bytes received so far on a connection are a whole phone packet.
// The wire form has no length and no end mark, and TCP may hand a packet over
// in several reads; these rules let the server wait for the rest of a packet
// without delaying whole ones or holding on to bytes that no rest can repair.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace korvel::link {

enum class Completeness {
    Whole,    // a packet as a phone sends it: handle it now
    Partial,  // a proper beginning of one: more bytes are worth waiting for
    Never,    // no further bytes can make it one: handle it now, as it is
};

// Judges `received` (all bytes held for one connection) as the decoder and the
// handler would read them under `key`. Partial only when some continuation
// gives a packet the handler acts on: the hex digits so far are odd, or the
// text is a proper beginning of the probe or a registration, of the key, or of
// a data packet with fields still missing, a declared count larger than the
// payload so far, a command or a progress that a known one begins with.
// Never for a byte that is not a hex digit or a space, a zero byte, text that
// a phone cannot have written (not GBK, a control character outside the
// payload, a count that is not digits) or text that went wrong already
// (another key, a payload past its count, an unknown command).
// Where the last field has no declared length (a registration's device id or
// version, an upload's progress), a read that stops inside it is whole as it
// stands; so is a data packet read up to the end of its payload, which is a
// complete add of four fields.
Completeness packetCompleteness(std::string_view received, std::string_view key);

// The bytes held for one connection, judged as they arrive: what one call of
// packetCompleteness says of all of them, at a cost that grows with the new
// bytes alone (the cipher state and the parse position are kept).
class PacketReader {
public:
    virtual ~PacketReader() = default;
    // Bytes received after those before.
    virtual void append(std::string_view bytes) = 0;
    virtual Completeness completeness() const = 0;
    // For bytes that are not one packet (Never): the length of their longest
    // beginning that is a whole packet (an even number of hex digits, cipher
    // state fresh) and whose rest, deciphered afresh, begins a packet, as when
    // a busy receiver reads two packets together; 0 when there is none.
    // `received` is all the bytes appended (the caller holds them).
    virtual size_t wholeBeginning(std::string_view received) const {
        (void)received;
        return 0;
    }
};

class PacketScan final : public PacketReader {
public:
    explicit PacketScan(std::string key);
    void append(std::string_view bytes) override;
    Completeness completeness() const override;
    size_t wholeBeginning(std::string_view received) const override;

private:
    struct Field {
        size_t start = 0;
        size_t end = 0;  // for the last field: the scanned part's end
        int64_t chars = 0;
        bool control = false;
        bool digits = true;
    };
    void decipher(uint8_t byte);
    void scan();
    Field& open() { return fields_.back(); }

    std::string key_;
    // Received bytes to deciphered text.
    bool notHex_ = false;      // a byte that is neither a hex digit nor a space
    int halfByte_ = -1;        // a first hex digit waiting for its second
    bool spaceBegun_ = false;  // a last A1 that may be half of a full-width space
    uint8_t s_[256];
    uint8_t i_ = 0, j_ = 0;
    std::string text_;
    // The text scanned up to a character boundary; the rest is at most "$",
    // "$#" or a lead byte still waiting for its second.
    size_t scanned_ = 0;
    bool zero_ = false;
    bool notGbk_ = false;
    bool marker_ = false;  // "check_connect$#$" somewhere in the text
    std::vector<Field> fields_{Field{}};
    int64_t count_ = 0;  // field 2 read as an integer, once it ended
};

}  // namespace korvel::link
