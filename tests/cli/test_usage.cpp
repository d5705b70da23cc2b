// `korvel --help` and the manual page come from one table: every option the
// command line reads and every sub-command main() dispatches is described in both,
// and each is well formed.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "about/Version.h"
#include "app/cli/Commands.h"
#include "app/cli/Options.h"
#include "app/cli/Usage.h"

using namespace korvel;

namespace {

TEST(Usage, EveryDescribedOptionIsReadByTheCommandLine) {
    for (const app::UsageEntry& e : app::usageTables().options) {
        const std::string line(e.name);
        SCOPED_TRACE(line);
        std::vector<std::string> args;
        std::size_t pos = 0;
        while (pos <= line.size()) {
            std::size_t end = line.find(' ', pos);
            if (end == std::string::npos) end = line.size();
            args.push_back(line.substr(pos, end - pos));
            pos = end + 1;
        }
        if (args.size() == 2 && args[1] == "N") args[1] = "115";
        const app::Options o = app::parseOptions(args);
        EXPECT_EQ(o.error, "");
        EXPECT_TRUE(o.rest.empty());
    }
}

TEST(Usage, HelpAndManualPageNameTheSameOptionsAndForms) {
    const std::string help = app::usageText();
    const std::string man = app::manPage(about::kVersion);
    const auto& t = app::usageTables();
    for (auto list : {t.forms, t.options, t.environment, t.files}) {
        for (const app::UsageEntry& e : list) {
            SCOPED_TRACE(std::string(e.name));
            // A name may be wrapped in the help text: compare its first word pair.
            const std::string head(e.name.substr(0, e.name.find(' ', e.name.find(' ') + 1)));
            EXPECT_NE(help.find(head), std::string::npos);
            EXPECT_NE(man.find(app::roffEscape(e.name)), std::string::npos);
        }
    }
    EXPECT_NE(man.find("\\-\\-autostart on|off"), std::string::npos);
}

// A command added to the dispatch table and left out of the table of forms fails here.
TEST(Usage, HelpAndManualPageShowEveryDispatchedCommand) {
    const std::string help = app::usageText();
    const std::string man = app::manPage(about::kVersion);
    for (const app::Command& c : app::commands()) {
        SCOPED_TRACE(std::string(c.name));
        const std::string form = "korvel " + std::string(c.name) + " ";
        EXPECT_NE(help.find("\n  " + form), std::string::npos);
        EXPECT_NE(man.find(".PP\n\\fB" + app::roffEscape(form)), std::string::npos);  // SYNOPSIS
        EXPECT_EQ(app::findCommand(c.name), &c);
    }
    EXPECT_EQ(app::findCommand("--headless"), nullptr);
}

TEST(Usage, ManualPageNamesItsVersionAndLicence) {
    const std::string man = app::manPage(about::kVersion);
    EXPECT_NE(man.find("\"korvel " + app::roffEscape(about::kVersion) + "\""), std::string::npos);
    EXPECT_NE(man.find(".SH COPYRIGHT\n" + app::roffEscape(app::usageTables().licence) + "\n"),
              std::string::npos);
    EXPECT_NE(app::usageTables().licence.find("MIT licence"), std::string::npos);
}

TEST(Usage, HelpLinesFitEightyColumns) {
    const std::string help = app::usageText();
    std::size_t start = 0;
    while (start < help.size()) {
        const std::size_t end = help.find('\n', start);
        const std::string line = help.substr(start, end - start);
        std::size_t columns = 0;
        for (unsigned char c : line)
            if ((c & 0xc0) != 0x80) ++columns;
        EXPECT_LE(columns, 79u) << line;
        start = end + 1;
    }
}

TEST(Usage, WrapBreaksAtSpacesWithItsIndents) {
    struct Case {
        const char* text;
        std::size_t first, rest, width;
        const char* expected;
    } cases[] = {
        {"one two three", 2, 4, 80, "  one two three\n"},
        {"one two three", 2, 4, 9, "  one two\n    three\n"},
        {"aaaaaaaaaaaa b", 2, 2, 8, "  aaaaaaaaaaaa\n  b\n"},  // a long word stands alone
        {"  spaced   out ", 0, 0, 80, "spaced out\n"},
        {"中文 字", 0, 1, 3, "中文\n 字\n"},  // columns, not bytes
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(app::wrapText(c.text, c.first, c.rest, c.width), c.expected);
    }
}

TEST(Usage, RoffEscapeKeepsTextFromBeingRead) {
    struct Case {
        const char* text;
        const char* expected;
    } cases[] = {
        {"--port N", "\\-\\-port N"},
        {"C:\\path", "C:\\epath"},
        {".TH at the start", "\\&.TH at the start"},
        {"'quoted", "\\&'quoted"},
        {"a.b 'c'", "a.b 'c'"},
        {"line\n.SH", "line\n\\&.SH"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(app::roffEscape(c.text), c.expected);
    }
}

}  // namespace
