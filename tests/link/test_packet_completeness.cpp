// Whether received bytes are a whole packet, the beginning of one, or bytes
// that no continuation can make a packet.
#include <gtest/gtest.h>

#include "link/LinkCodec.h"
#include "link/LinkTexts.h"
#include "link/PacketCompleteness.h"
#include "text/HalfWidth.h"

using namespace korvel::link;
using korvel::text::charCount;
using korvel::text::foldHalfWidth;

namespace {

const std::string kKey = "Kv7#q2Lx";
const std::string kFullSpace = "\xA1\xA1";

std::string enc(const std::string& gbkText) { return encodePacket(gbkText, kKey); }

// `text` enciphered with its last hex digit missing.
std::string halfLastByte(const std::string& gbkText) {
    const std::string hex = enc(gbkText);
    return hex.substr(0, hex.size() - 1);
}

// Hex digits in lower case with spaces of `space` between every few of them.
std::string spaced(const std::string& hex, const std::string& space) {
    std::string out;
    for (size_t i = 0; i < hex.size(); ++i) {
        out += static_cast<char>(std::tolower(static_cast<unsigned char>(hex[i])));
        if (i % 3 == 1) out += space;
    }
    return space + out;
}

const char* name(Completeness c) {
    switch (c) {
        case Completeness::Whole:
            return "Whole";
        case Completeness::Partial:
            return "Partial";
        case Completeness::Never:
            return "Never";
    }
    return "?";
}

struct Case {
    const char* name;
    std::string received;
    Completeness expected;
};

// The bytes in one go, and in pieces of a few bytes as reads may bring them:
// the reader keeps its place and judges the same.
void check(const Case& c) {
    SCOPED_TRACE(c.name);
    EXPECT_STREQ(name(packetCompleteness(c.received, kKey)), name(c.expected));
    for (size_t piece : {1, 2, 3, 7}) {
        SCOPED_TRACE("pieces of " + std::to_string(piece));
        PacketScan scan(kKey);
        for (size_t at = 0; at < c.received.size(); at += piece)
            scan.append(std::string_view(c.received).substr(at, piece));
        EXPECT_STREQ(name(scan.completeness()), name(c.expected));
    }
}

// A data packet as a phone builds it: the count is the folded payload's.
std::string data(const std::string& payload, const std::string& tail) {
    return kKey + "$#$" + std::to_string(charCount(foldHalfWidth(payload))) + "$#$Phone1$#$" +
           payload + "$#$" + tail;
}

// Packets as a phone sends them.
std::vector<std::string> phonePackets() {
    return {
        "check_connect",
        "check_connect$#$Phone1$#$62",
        data("6901234567890", "add"),
        data(gbk("中文") + "a", "del"),
        data(gbk("６９０ＡＢｃ"), "add"),
        data("('20250101','08:00:00','p','" + gbk("条码") + "','')", "upload_alldata$#$1/3"),
        data("ov3r", "upload_alldata$#$ov3r"),
        data("UPDATE tiaoma SET beizhu='x' WHERE tiaoma='C1'", "upload_changed$#$1/2"),
    };
}

}  // namespace

TEST(PacketCompleteness, WholePacketsGoAtOnce) {
    const std::string add = kKey + "$#$13$#$Phone1$#$6901234567890$#$add";
    const Case cases[] = {
        {"probe", enc("check_connect"), Completeness::Whole},
        {"idle", enc(" "), Completeness::Whole},
        {"registration", enc("check_connect$#$Phone1$#$62"), Completeness::Whole},
        {"registration without version", enc("check_connect$#$Phone1"), Completeness::Whole},
        {"add", enc(add), Completeness::Whole},
        {"add of four fields", enc(kKey + "$#$3$#$p$#$abc"), Completeness::Whole},
        {"del", enc(kKey + "$#$3$#$p$#$abc$#$del"), Completeness::Whole},
        {"count of the folded payload", enc(kKey + "$#$6$#$p$#$" + gbk("６９０ＡＢｃ") + "$#$add"),
         Completeness::Whole},
        {"upload chunk", enc(kKey + "$#$3$#$p$#$abc$#$upload_alldata$#$1/3"), Completeness::Whole},
        {"last upload chunk", enc(kKey + "$#$3$#$p$#$abc$#$upload_alldata$#$ov3r"),
         Completeness::Whole},
        {"upload marker needs no progress", enc(kKey + "$#$4$#$p$#$ov3r$#$upload_alldata"),
         Completeness::Whole},
        {"upload changes", enc(kKey + "$#$3$#$p$#$abc$#$upload_changed$#$1/2"),
         Completeness::Whole},
        {"spaces and full-width spaces between the digits", spaced(enc(add), " " + kFullSpace),
         Completeness::Whole},
    };
    for (const Case& c : cases) check(c);
}

TEST(PacketCompleteness, BeginningsWaitForTheRest) {
    const std::string add = kKey + "$#$13$#$Phone1$#$6901234567890$#$add";
    const std::string chinese = gbk("中文");
    const Case cases[] = {
        {"only spaces", "  ", Completeness::Partial},
        {"odd number of digits", halfLastByte(add), Completeness::Partial},
        {"probe with half a byte more", halfLastByte("check_connect$"), Completeness::Partial},
        {"beginning of the probe", enc("check_co"), Completeness::Partial},
        {"registration without its device", enc("check_connect$#$"), Completeness::Partial},
        {"registration with its version announced", enc("check_connect$#$Phone1$#$"),
         Completeness::Partial},
        {"beginning of the key", enc("Kv7#q"), Completeness::Partial},
        {"key with a separator begun", enc(kKey + "$#"), Completeness::Partial},
        {"count being written", enc(kKey + "$#$1"), Completeness::Partial},
        {"device being written", enc(kKey + "$#$13$#$Pho"), Completeness::Partial},
        {"payload shorter than its count", enc(kKey + "$#$13$#$Phone1$#$690123"),
         Completeness::Partial},
        {"control character in the payload", enc(kKey + "$#$9$#$p$#$(\x1D" + "01)"),
         Completeness::Partial},
        {"payload ends inside a character", enc(kKey + "$#$2$#$p$#$" + chinese.substr(0, 3)),
         Completeness::Partial},
        {"separator begun after the payload", enc(kKey + "$#$3$#$p$#$abc$#"),
         Completeness::Partial},
        {"field announced after the payload", enc(kKey + "$#$3$#$p$#$abc$#$"),
         Completeness::Partial},
        {"beginning of a command", enc(kKey + "$#$3$#$p$#$abc$#$upload_all"),
         Completeness::Partial},
        {"upload without its progress", enc(kKey + "$#$3$#$p$#$abc$#$upload_alldata"),
         Completeness::Partial},
        {"changes without their progress", enc(kKey + "$#$3$#$p$#$abc$#$upload_changed"),
         Completeness::Partial},
        {"progress that begins the marker", enc(kKey + "$#$3$#$p$#$abc$#$upload_alldata$#$ov3"),
         Completeness::Partial},
        {"half of a full-width space after a whole packet", enc(add) + "\xA1",
         Completeness::Partial},
    };
    for (const Case& c : cases) check(c);
}

TEST(PacketCompleteness, BytesNothingCanRepairGoAtOnce) {
    const std::string begun = enc(kKey + "$#$13$#$Phone1$#$690");
    const Case cases[] = {
        {"letters that are not hex digits", "hello", Completeness::Never},
        {"line break after a beginning", begun + "\r\n", Completeness::Never},
        {"zero byte after a beginning", begun + std::string("\0FF", 3), Completeness::Never},
        {"zero byte first", std::string("\0", 1) + begun, Completeness::Never},
        {"GBK character among the digits", begun + gbk("中"), Completeness::Never},
        {"half of another GBK character", begun + "\xB0", Completeness::Never},
        {"enciphered under another key", encodePacket(kKey + "$#$3$#$p$#$abc", "Other123"),
         Completeness::Never},
        {"beginning under another key", encodePacket(kKey + "$#$13$#$Ph", "Other123"),
         Completeness::Never},
        {"wrong pass", enc("Kv7#q2LX$#$3$#$dev$#$abc"), Completeness::Never},
        {"wrong pass still being written", enc("Kv7#q2LX"), Completeness::Never},
        {"no separator", enc("hello"), Completeness::Never},
        {"probe with more text", enc("check_connect!"), Completeness::Never},
        {"idle with half a byte more", halfLastByte("  "), Completeness::Never},
        {"payload longer than its count", enc(kKey + "$#$2$#$p$#$abc"), Completeness::Never},
        {"payload ended shorter than its count", enc(kKey + "$#$99$#$p$#$abc$#$add"),
         Completeness::Never},
        {"negative count", enc(kKey + "$#$-1$#$p"), Completeness::Never},
        {"count with letters", enc(kKey + "$#$1x"), Completeness::Never},
        {"control character in the device id", enc(kKey + "$#$3$#$p\x01"), Completeness::Never},
        {"control character in a registration", enc("check_connect$#$p\n"), Completeness::Never},
        {"text that is not GBK", enc(kKey + "$#$3$#$p\x81\x20"), Completeness::Never},
        {"unknown command", enc(kKey + "$#$3$#$p$#$abc$#$zap"), Completeness::Never},
        {"unknown command with more fields", enc(kKey + "$#$3$#$p$#$abc$#$zap$#$1"),
         Completeness::Never},
        {"deciphered text with a zero byte", enc(std::string("Kv7#\0q", 6)), Completeness::Never},
    };
    for (const Case& c : cases) check(c);
}

// However TCP cuts a phone's packet, no cut makes the receiver give up on it,
// and the packet is whole once all of it is there.
TEST(PacketCompleteness, NoBeginningOfAPhonePacketIsGivenUp) {
    for (const std::string& text : phonePackets()) {
        for (const std::string& wire : {enc(text), spaced(enc(text), kFullSpace + " ")}) {
            SCOPED_TRACE(wire);
            for (size_t n = 0; n < wire.size(); ++n) {
                ASSERT_NE(packetCompleteness(wire.substr(0, n), kKey), Completeness::Never)
                    << "cut after " << n << " bytes";
            }
            EXPECT_EQ(packetCompleteness(wire, kKey), Completeness::Whole);
        }
    }
}

// A beginning that never got its rest is not taken for the beginning of the
// next packet: joined with it, the bytes read as nonsense at once.
TEST(PacketCompleteness, ALeftoverBeginningDoesNotSwallowTheNextPacket) {
    const std::string leftovers[] = {
        enc("Kv7#q"),
        enc(kKey + "$#$1"),
        enc(kKey + "$#$13$#$Pho"),
        enc(kKey + "$#$13$#$Phone1$#$690"),
        enc(kKey + "$#$3$#$p$#$abc$#$upl"),
        enc("check_co"),
        enc("check_connect$#$"),
        halfLastByte(kKey + "$#$13$#$Phone1$#$690"),
    };
    for (const std::string& leftover : leftovers) {
        ASSERT_EQ(packetCompleteness(leftover, kKey), Completeness::Partial) << leftover;
        for (const std::string& next : phonePackets()) {
            SCOPED_TRACE(decodePacket(leftover, kKey) + " then " + next);
            EXPECT_STREQ(name(packetCompleteness(leftover + enc(next), kKey)), "Never");
        }
    }
}

// Two packets read together (a phone that got no reply in time sent its next
// one): the first is cut off where it ends, whatever the second is.
TEST(PacketCompleteness, TwoPacketsReadTogetherAreCutWhereTheFirstEnds) {
    for (const std::string& first : phonePackets()) {
        for (const std::string& second : phonePackets()) {
            SCOPED_TRACE(first + " then " + second);
            PacketScan scan(kKey);
            const std::string both = enc(first) + enc(second);
            scan.append(both);
            ASSERT_EQ(scan.completeness(), Completeness::Never);
            EXPECT_EQ(scan.wholeBeginning(both), enc(first).size());
        }
    }
    const std::string add = enc(kKey + "$#$3$#$p$#$abc$#$add");
    const Case uncut[] = {
        {"a packet and nonsense", add + enc("nonsense"), Completeness::Never},
        {"a beginning and a packet", enc(kKey + "$#$13$#$Pho") + add, Completeness::Never},
        {"a packet and bytes that are not hex", add + "zz", Completeness::Never},
    };
    for (const Case& c : uncut) {
        SCOPED_TRACE(c.name);
        PacketScan scan(kKey);
        scan.append(c.received);
        EXPECT_EQ(scan.completeness(), c.expected);
        EXPECT_EQ(scan.wholeBeginning(c.received), 0u);
    }
}
