#include <gtest/gtest.h>

#include "link/LinkCodec.h"
#include "link/LinkPacket.h"
#include "link/LinkTexts.h"

using namespace korvel::link;

namespace {
const std::string kKey = "Kv7#q2Lx";
const std::string kFullSpace = "\xA1\xA1";

std::string lower(std::string s) {
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}
std::string spaced(const std::string& hex, const std::string& space) {
    std::string out;
    for (size_t i = 0; i < hex.size(); ++i) {
        out += hex[i];
        if (i % 3 == 1) out += space;
    }
    return space + out + space;
}
}  // namespace

TEST(Rc4, MatchesPublishedVectors) {
    EXPECT_EQ(bytesToHex(rc4("Key", "Plaintext")), "BBF316E8D940AF0AD3");
    EXPECT_EQ(bytesToHex(rc4("Wiki", "pedia")), "1021BF0420");
    EXPECT_EQ(bytesToHex(rc4("Secret", "Attack at dawn")), "45A01F645FC35B383552544B9BF5");
}

TEST(LinkCodec, DecodeTable) {
    const std::string text = "Kv7#q2Lx$#$13$#$Phone1$#$6901234567890$#$add";
    const std::string hex = encodePacket(text, kKey);
    struct Case {
        const char* name;
        std::string received;
        std::string expected;
    };
    const std::string zeroInside = encodePacket(std::string("ab\0cd", 5), kKey);
    const std::string oddHex = "ABC";
    std::string oddPlain = rc4(kKey, std::string("\xAB\x0C", 2));
    oddPlain = oddPlain.substr(0, oddPlain.find('\0'));
    const Case cases[] = {
        {"upper-case digits", hex, text},
        {"lower-case digits", lower(hex), text},
        {"half-width spaces", spaced(hex, " "), text},
        {"full-width spaces", spaced(hex, kFullSpace), text},
        {"mixed spaces and case", spaced(lower(hex), " " + kFullSpace), text},
        {"bytes after a zero byte are dropped", hex + std::string("\0FFFF", 5), text},
        {"zero byte first", std::string("\0", 1) + hex, ""},
        {"no bytes", "", ""},
        {"only spaces decode to nothing", "   ", ""},
        {"deciphered text ends at its zero byte", zeroInside, "ab"},
        {"odd last digit is a byte of its own", oddHex, oddPlain},
        {"phone text in GBK", encodePacket(gbk("中文"), kKey), gbk("中文")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(decodePacket(c.received, kKey), c.expected);
    }
}

TEST(LinkCodec, WrongKeyOrSplitPacketGivesOtherText) {
    const std::string text = "Kv7#q2Lx$#$3$#$dev$#$abc";
    EXPECT_NE(decodePacket(encodePacket(text, "Other123"), kKey), text);
    // Each read is deciphered from the start of the keystream: the second
    // half of a split packet does not read as the second half of the text.
    const std::string hex = encodePacket(text, kKey);
    const std::string second = hex.substr(hex.size() / 2);
    EXPECT_EQ(decodePacket(hex.substr(0, hex.size() / 2), kKey), text.substr(0, hex.size() / 4));
    EXPECT_NE(decodePacket(second, kKey), text.substr(hex.size() / 4));
}

TEST(LinkPacket, FieldsAndDefaults) {
    struct Case {
        const char* text;
        bool isPacket;
        size_t fields;
        const char* command;
        const char* progress;
    };
    const Case cases[] = {
        {"k$#$3$#$Dev$#$abc", true, 4, "add", ""},
        {"k$#$3$#$Dev$#$abc$#$", true, 4, "add", ""},
        {"k$#$0$#$Dev$#$$#$upload_alldata$#$1/2", true, 6, "upload_alldata", "1/2"},
        {"k$#$3$#$Dev$#$abc$#$del$#$p$#$extra", true, 7, "del", "p"},
        {"k$#$3$#$Dev", false, 3, "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        auto p = parseLinkPacket(c.text);
        ASSERT_EQ(p.has_value(), c.isPacket);
        if (!p) continue;
        EXPECT_EQ(p->fieldCount, c.fields);
        EXPECT_EQ(p->command, c.command);
        EXPECT_EQ(p->progress, c.progress);
        EXPECT_EQ(p->device, "dev");
        EXPECT_EQ(p->pass, "k");
    }
    EXPECT_EQ(parseLinkPacket("k$#$\xA3\xB1\xA3\xB2x$#$d$#$p")->count, 12);  // full-width digits
}

TEST(LinkPacket, RegistrationAndDeviceIdCase) {
    auto r = parseRegistration("check_connect$#$ABCdef$#$62");
    ASSERT_TRUE(r.device);
    EXPECT_EQ(*r.device, "abcdef");
    EXPECT_EQ(r.version, 62);
    EXPECT_EQ(parseRegistration("check_connect$#$abc").version, 0);
    EXPECT_FALSE(parseRegistration("check_connect$#$").device);
    // The trail byte 0x41 ('A') of a GBK pair is not a letter.
    EXPECT_EQ(lowerDeviceId("\x81\x41Z"), "\x81\x41z");
}
