#include <gtest/gtest.h>

#include "text/AsciiCase.h"

using namespace korvel::text;

namespace {

TEST(AsciiCase, OnlySingleByteLettersChange) {
    struct {
        const char* name;
        std::string in, lower;
    } cases[] = {
        {"ascii", "PhoneA1", "phonea1"},
        {"trail byte that looks like a capital", "\x81\x41Z", "\x81\x41z"},
        {"chinese untouched",
         "\xB2\xD6\xBF\xE2"
         "AB",
         "\xB2\xD6\xBF\xE2"
         "ab"},
        {"lone lead byte at the end", "A\xB2", "a\xB2"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(lowerAscii(c.in), c.lower);
    }
    EXPECT_TRUE(equalsIgnoringAsciiCase("Key", "kEY"));
    EXPECT_FALSE(equalsIgnoringAsciiCase("\x81\x41", "\x81\x61"));  // trail bytes differ
}

}  // namespace
