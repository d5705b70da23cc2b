// The update text of the product web service.
#include <gtest/gtest.h>

#include "about/Version.h"
#include "receiver/UpdateNotice.h"
#include "text/Gbk.h"

using namespace korvel;

TEST(UpdateText, Fields) {
    struct Case {
        const char* text;
        bool read;
        long long release;
        const char* message;
    };
    const Case cases[] = {
        {"9|a|一\\n二|b", true, 9, "一\r\n二"},
        {" +12|a|m|b|extra", true, 12, "m"},
        {"x9|a|m|b", true, 0, "m"},
        {"9|a|m", false, 0, ""},
        {"9", false, 0, ""},
        {"", false, 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const auto n = receiver::parseUpdateText(text::utf8ToGbk(c.text));
        ASSERT_EQ(n.has_value(), c.read);
        if (!n) continue;
        EXPECT_EQ(n->release, c.release);
        EXPECT_EQ(text::gbkToUtf8(n->message), c.message);
    }
    // Compared with the release number the build was given.
    EXPECT_TRUE(receiver::isNewerRelease({about::kReleaseNumber + 1, ""}));
    EXPECT_FALSE(receiver::isNewerRelease({about::kReleaseNumber, ""}));
    EXPECT_FALSE(receiver::isNewerRelease({about::kReleaseNumber - 1, ""}));
}

// A backslash inside a two-byte GBK character is not a line-break escape.
TEST(UpdateText, BackslashInsideAGbkCharacterStays) {
    const std::string gbk = std::string("9|a|") + "\x95\x5c" + "n|b";
    const auto n = receiver::parseUpdateText(gbk);
    ASSERT_TRUE(n);
    EXPECT_EQ(n->message, "\x95\x5cn");
}
