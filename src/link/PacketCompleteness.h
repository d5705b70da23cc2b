#pragma once
// Whether the bytes received so far on a connection are a whole phone packet.
// The wire form has no length and no end mark, and TCP may hand a packet over
// in several reads; these rules let the server wait for the rest of a packet
// without delaying whole ones or holding on to bytes that no rest can repair.
#include <string_view>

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

}  // namespace korvel::link
