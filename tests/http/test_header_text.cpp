#include <gtest/gtest.h>

#include "http/HeaderText.h"

using namespace korvel::http;

namespace {

struct TextCase {
    const char* name;
    std::string input;
    std::string expected;
};

TEST(HeaderText, NormalisesNamesAndDropsLinesWithoutColon) {
    const TextCase cases[] = {
        {"each word capitalised", "x-forwarded-for: 1.2.3.4", "X-Forwarded-For: 1.2.3.4"},
        {"rest of the name kept", "content-TYPE: text/plain", "Content-TYPE: text/plain"},
        {"value untouched", "accept: text/html-x", "Accept: text/html-x"},
        {"line without colon dropped", "accept: a\r\nnonsense\r\nreferer: r",
         "Accept: a\r\nReferer: r"},
        {"empty", "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(normaliseHeaderNames(c.input), c.expected);
    }
}

TEST(HeaderText, UserAgentFromExtraHeadersOrFixed) {
    const TextCase cases[] = {
        {"none given", "Accept: x", std::string(kDefaultUserAgent)},
        {"any case, trimmed", "Accept: x\r\nuser-agent:   Scanner/2.0  \r\nReferer: r",
         "Scanner/2.0"},
        {"empty agent takes text after first colon",
         "Accept: a\r\nUser-Agent:", "a\r\nUser-Agent:"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(userAgentFor(c.input), c.expected);
    }
}

TEST(HeaderText, DefaultHeadersAddedOnlyWhenAbsent) {
    EXPECT_EQ(withDefaultHeaders("", "http://h/p", false),
              "Accept: */*\r\nReferer: http://h/p\r\nAccept-Language: zh-cn");
    EXPECT_EQ(withDefaultHeaders("", "h", true),
              "Accept: */*\r\nReferer: h\r\nAccept-Language: zh-cn\r\n"
              "Content-Type: application/x-www-form-urlencoded");
    EXPECT_EQ(withDefaultHeaders(
                  "ACCEPT: text/plain\r\nreferer: mine\r\naccept-language: en\r\nContent-type: a/b",
                  "h", true),
              "ACCEPT: text/plain\r\nreferer: mine\r\naccept-language: en\r\nContent-type: a/b");
    EXPECT_EQ(withDefaultHeaders("X-Token: 1", "h", false),
              "X-Token: 1\r\nAccept: */*\r\nReferer: h\r\nAccept-Language: zh-cn");
}

TEST(HeaderText, CookieLineAppended) {
    EXPECT_EQ(withCookies("Accept: */*", ""), "Accept: */*");
    EXPECT_EQ(withCookies("Accept: */*", "a=1; b=2"), "Accept: */*\r\nCookie: a=1; b=2");
    EXPECT_EQ(withCookies("Accept: */*", "Cookie: a=1"), "Accept: */*\r\nCookie: a=1");
}

TEST(HeaderText, ReturnedCookiesFromSetCookieLinesOnly) {
    const std::string headers =
        "HTTP/1.1 200 OK\r\n"
        "Set-Cookie: sid=abc; Path=/; HttpOnly\r\n"
        "set-cookie: lower=ignored\r\n"
        "Set-Cookie:  lang=zh \r\n"
        "X-Set-Cookie: no=1\r\n\r\n";
    EXPECT_EQ(returnedCookies(headers), "sid=abc; lang=zh");
    EXPECT_EQ(returnedCookies("HTTP/1.1 200 OK\r\n\r\n"), "");
}

TEST(HeaderText, MergeKeepsReturnedFirstAndDropsDeletedAndRepeats) {
    struct MergeCase {
        const char* name;
        const char* returned;
        const char* sent;
        const char* expected;
    };
    const MergeCase cases[] = {
        {"returned replaces sent of the same name", "a=9", "a=1; b=2", "a=9; b=2"},
        {"deleted cookies left out", "a=9; c=deleted", "a=1; b=2; c=3", "a=9; b=2"},
        {"sent deleted left out", "", "a=deleted; b=2", "b=2"},
        {"exact repeats once", "a=1; a=1", "b=2; b=2", "a=1; b=2"},
        {"nothing sent", "a=1", "", "a=1"},
        {"nothing at all", "", "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(mergeCookies(c.returned, c.sent), c.expected);
    }
}

}  // namespace
