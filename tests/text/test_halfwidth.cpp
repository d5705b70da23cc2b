#include <gtest/gtest.h>

#include "text/HalfWidth.h"

using namespace korvel::text;

namespace {

TEST(HalfWidth, FoldTable) {
    struct {
        const char* name;
        std::string in, out;
    } cases[] = {
        {"ascii unchanged", "abc 123", "abc 123"},
        {"full-width letters and digits", "\xA3\xC1\xA3\xC2\xA3\xB1", "AB1"},
        {"first and last of the range", "\xA3\xA1\xA3\xFE", "!~"},
        {"ideographic space",
         "a\xA1\xA1"
         "b",
         "a b"},
        {"full-width tilde", "\xA1\xAB", "~"},
        {"stars", "\xA1\xEE\xA1\xEF", "**"},
        {"chinese stays", "\xCC\xF5\xC2\xEB", "\xCC\xF5\xC2\xEB"},
        {"A3 outside the range stays", "\xA3\xA0", "\xA3\xA0"},
        {"lone trailing lead byte dropped", "ab\xA3", "ab"},
        {"trail byte that looks like ASCII", "\xB0\x41z", "\xB0\x41z"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(foldHalfWidth(c.in), c.out);
    }
}

TEST(HalfWidth, CharCountTable) {
    struct {
        std::string in;
        int64_t count;
    } cases[] = {
        {"", 0},
        {"6901234567890", 13},
        {"\xCC\xF5\xC2\xEB"
         "a",
         3},              // two Chinese characters and a letter
        {"\xB0\x41", 1},  // trail byte in the ASCII range
        {"ab\xCC", 3},    // lone lead byte counts once
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.in);
        EXPECT_EQ(charCount(c.in), c.count);
    }
}

TEST(HalfWidth, ReadIntTable) {
    struct {
        std::string in;
        int64_t value;
    } cases[] = {
        {"13", 13},
        {"  42abc", 42},
        {"-7", -7},
        {"+5", 5},
        {"", 0},
        {"abc", 0},
        {"-", 0},
        {"\t\r\n 9", 9},
        {"\xA3\xB1\xA3\xB2", 12},  // full-width "12"
        {"\xA1\xA1"
         "3",
         3},  // ideographic space skipped after folding
        {"99999999999999999999999", INT64_MAX},
        {"1 2", 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.in);
        EXPECT_EQ(readInt(c.in), c.value);
    }
}

TEST(HalfWidth, SplitTable) {
    using V = std::vector<std::string>;
    struct {
        std::string in;
        V fields;
    } cases[] = {
        {"", V{}},
        {"a", V{"a"}},
        {"a$#$b$#$", V{"a", "b"}},
        {"a$#$$#$b", V{"a", "", "b"}},
        {"$#$", V{""}},
        {"k$#$4$#$dev$#$$#$add$#$1", V{"k", "4", "dev", "", "add", "1"}},
        // "$" as the second byte of a Chinese character does not start a separator.
        {"\xB0$#$#$x", V{"\xB0$#", "x"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.in);
        EXPECT_EQ(splitFields(c.in, "$#$"), c.fields);
    }
    EXPECT_EQ(splitFields("('a'),('b'),('c')", "),("), (V{"('a'", "'b'", "'c')"}));
}

}  // namespace
