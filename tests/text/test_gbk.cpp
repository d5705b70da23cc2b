#include <gtest/gtest.h>

#include "text/Gbk.h"
#include "text/Utf8Sequence.h"

using namespace korvel::text;

namespace {

struct Case {
    const char* name;
    std::string gbk;
    std::string utf8;
};

TEST(Gbk, RoundTripTable) {
    const Case cases[] = {
        {"empty", "", ""},
        {"ascii", "ABC-123 x", "ABC-123 x"},
        {"chinese", "\xCC\xF5\xC2\xEB", "\xE6\x9D\xA1\xE7\xA0\x81"},  // 条码
        {"full-width A", "\xA3\xC1", "\xEF\xBC\xA1"},
        {"mixed",
         "a\xCA\xD4"
         "5",
         "a\xE8\xAF\x95"
         "5"},  // a试5
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(gbkToUtf8(c.gbk), c.utf8);
        EXPECT_EQ(utf8ToGbk(c.utf8), c.gbk);
    }
}

TEST(Gbk, UnrepresentableBecomesQuestionMark) {
    // U+1F600 (emoji) has no GBK form; the text around it survives.
    EXPECT_EQ(utf8ToGbk("a\xF0\x9F\x98\x80"
                        "b"),
              "a?b");
    // Malformed UTF-8 bytes are replaced one by one.
    EXPECT_EQ(utf8ToGbk("x\xFFy"), "x?y");
    // A lone GBK lead byte at the end is not text.
    EXPECT_EQ(gbkToUtf8("ab\xCC"), "ab?");
}

TEST(Gbk, LongTextCrossesBufferBoundaries) {
    std::string gbk, utf8;
    for (int i = 0; i < 3000; ++i) {
        gbk += "\xCC\xF5";
        utf8 += "\xE6\x9D\xA1";
    }
    EXPECT_EQ(gbkToUtf8(gbk), utf8);
    EXPECT_EQ(utf8ToGbk(utf8), gbk);
}

TEST(Utf8, ValidityFollowsTheStandardsWellFormedRanges) {
    const struct {
        const char* name;
        std::string bytes;
        bool valid;
    } cases[] = {
        {"ASCII", "A1,b2", true},
        {"Chinese, three bytes each", "条码甲", true},
        {"four bytes (U+1F600)", "\xF0\x9F\x98\x80", true},
        {"the last code point U+10FFFF", "\xF4\x8F\xBF\xBF", true},
        {"GBK Chinese", utf8ToGbk("条码甲"), false},
        {"a cut sequence at the end", "a\xE6\x9D", false},
        {"a lone continuation byte", "\x80", false},
        {"overlong slash (C0 AF)", "\xC0\xAF", false},
        {"overlong three-byte form", "\xE0\x80\xAF", false},
        {"a surrogate (U+D800)", "\xED\xA0\x80", false},
        {"past U+10FFFF", "\xF4\x90\x80\x80", false},
        {"F5 never leads", "\xF5\x80\x80\x80", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(isValidUtf8(c.bytes), c.valid);
    }
}

}  // namespace
