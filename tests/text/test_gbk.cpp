#include <gtest/gtest.h>

#include "text/Gbk.h"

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

}  // namespace
