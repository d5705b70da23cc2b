#include <gtest/gtest.h>

#include <random>
#include <set>
#include <string>
#include <vector>

#include "settings/DeviceNameMap.h"
#include "settings/NameCodec.h"
#include "settings/SettingsTestSupport.h"
#include "text/Gbk.h"

namespace korvel::settings {
namespace {

using testing::g;

TEST(NameCodec, AlphabetHoldsEveryLetterAndDigitOnce) {
    const std::set<char> distinct(kNameCodecAlphabet.begin(), kNameCodecAlphabet.end());
    EXPECT_EQ(distinct.size(), 62u);
    for (const char c : kNameCodecAlphabet)
        EXPECT_TRUE(std::isalnum(static_cast<unsigned char>(c)));
}

TEST(NameCodec, BuiltInDefaultDecodesToTheDefaultMap) {
    ASSERT_EQ(kDefaultEncodedMap.size(), 72u);
    ASSERT_EQ(defaultMapText().size(), 36u);
    EXPECT_EQ(decodeMap(kDefaultEncodedMap), defaultMapText());
}

TEST(NameCodec, RoundTripWhateverRandomValuesAreDrawn) {
    std::mt19937 rng(7);
    std::vector<std::string> texts = {defaultMapText(), g("abc=条码枪#*#ff=一二三=四#*#"), "x"};
    // Random GBK: ASCII and two-byte characters from the whole GBK range.
    for (int n = 0; n < 50; ++n) {
        std::string t;
        const int len = static_cast<int>(rng() % 40);
        for (int i = 0; i < len; ++i) {
            if (rng() % 2) {
                t += static_cast<char>(0x01 + rng() % 0x7F);
            } else {
                t += static_cast<char>(0x81 + rng() % 0x7E);
                unsigned trail = 0x40 + rng() % 0xBF;
                if (trail == 0x7F) trail = 0x80;
                t += static_cast<char>(trail);
            }
        }
        texts.push_back(t);
    }
    const std::vector<std::pair<const char*, CodecRandom>> sources = {
        {"always 0", [] { return 0u; }},
        {"always 5", [] { return 5u; }},
        {"cycling", [i = 0u]() mutable { return i++ % 6; }},
        {"system", nullptr},
    };
    for (const auto& [name, source] : sources) {
        for (const auto& t : texts) {
            SCOPED_TRACE(std::string(name) + ": " + text::gbkToUtf8(t));
            const std::string stored = source ? encodeMap(t, source) : encodeMap(t);
            ASSERT_EQ(stored.size(), t.size() * 2);
            EXPECT_EQ(decodeMap(stored), t);
            for (std::size_t i = 1; i < stored.size(); i += 2) {
                EXPECT_LT(kNameCodecAlphabet.find(stored[i]), 38u) << "at " << i;
            }
        }
    }
}

TEST(NameCodec, EveryByteValueSurvivesEveryRandomValue) {
    for (unsigned r = 0; r < 6; ++r) {
        std::string all;
        for (int b = 1; b < 256; ++b) all += static_cast<char>(b);
        EXPECT_EQ(decodeMap(encodeMap(all, [r] { return r; })), all) << "r=" << r;
    }
}

TEST(NameCodec, SameTextGivesDifferentStoredForms) {
    std::set<std::string> forms;
    for (int i = 0; i < 5; ++i) forms.insert(encodeMap(defaultMapText()));
    EXPECT_GT(forms.size(), 1u);
}

TEST(NameCodec, DecoderNeverFailsOnDamagedText) {
    const std::string good = std::string(kDefaultEncodedMap);
    struct Case {
        const char* name;
        std::string stored, expected;
    };
    const Case cases[] = {
        {"empty", "", ""},
        {"odd length drops the lone last character", good + "A", defaultMapText()},
        {"single character", "A", ""},
        {"foreign character stops at its pair", good.substr(0, 10) + "!A" + good.substr(10),
         defaultMapText().substr(0, 5)},
        {"non-ASCII bytes", "\xff\xfe\x81\x40", ""},
        {"zero byte ends the text", encodeMap(std::string("ab\0cd", 5), [] { return 1u; }), "ab"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(decodeMap(c.stored), c.expected);
    }
}

TEST(DeviceNameMap, DisplayName) {
    const std::string longer = "aa12345678=" + g("长的") + "#*#";
    struct Case {
        const char* name;
        std::string map, id, expected;
    };
    const Case cases[] = {
        {"capital id finds lower-case entry", defaultMapText(), "NULL", g("佚名")},
        {"second entry", defaultMapText(), "8F00B204E9800998", g("路人")},
        {"unknown id comes back as passed", defaultMapText(), "8F00B204E9800999",
         "8F00B204E9800999"},
        {"empty nickname gives the id as passed", "ab=#*#", "AB", "AB"},
        {"tail of a longer id listed earlier", longer + "12345678=" + g("短的") + "#*#", "12345678",
         g("长的")},
        {"nickname may hold =", "x=a=b#*#", "x", "a=b"},
        {"no terminator after the key", "x=abc", "x", "x"},
        {"empty map", "", "x", "x"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(DeviceNameMap(c.map).displayName(c.id), c.expected);
    }
}

TEST(DeviceNameMap, EditsWorkOnTheText) {
    DeviceNameMap map(defaultMapText());
    map.addDevice("abc", "abc");
    EXPECT_EQ(map.text(), defaultMapText() + "abc=abc#*#");
    EXPECT_EQ(map.deviceIds(), (std::vector<std::string>{"null", "8f00b204e9800998", "abc"}));

    map.setNickname("abc", "abc", g("仓库"));
    EXPECT_EQ(map.displayName("abc"), g("仓库"));
    map.setNickname("abc", "not the old one", "x");  // old entry not found literally
    EXPECT_EQ(map.displayName("abc"), g("仓库"));
    map.setNickname("ABC", g("仓库"), "x");  // case-sensitive
    EXPECT_EQ(map.displayName("abc"), g("仓库"));

    map.addDevice("e", "");
    map.addDevice("abc", g("仓库"));
    map.removeDevice("abc", g("仓库"));
    map.removeDevice("e", "whatever");
    EXPECT_EQ(map.text(), defaultMapText());
}

TEST(DeviceNameMap, RegisteringPhoneJoinsOnlyOnce) {
    DeviceNameMap map(defaultMapText() + "phone1=" + g("仓库") + "#*#");
    EXPECT_FALSE(map.addDeviceIfMissing("phone1", "phone1"));  // keeps its nickname
    EXPECT_EQ(map.displayName("phone1"), g("仓库"));
    // "one1" is the tail of "phone1": the id list, not a text search, decides.
    EXPECT_TRUE(map.addDeviceIfMissing("one1", "one1"));
    EXPECT_FALSE(map.addDeviceIfMissing("one1", "one1"));
    EXPECT_EQ(map.deviceIds().back(), "one1");
}

TEST(DeviceNameMap, DeviceIdsSkipEmptyPiecesAndSplitOnTerminatorsInNicknames) {
    DeviceNameMap map("a=1#*##*#b#*#c=x#*#y=z#*#");
    EXPECT_EQ(map.deviceIds(), (std::vector<std::string>{"a", "b", "c", "y"}));
    EXPECT_TRUE(DeviceNameMap("").deviceIds().empty());
}

}  // namespace
}  // namespace korvel::settings
