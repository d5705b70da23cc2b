// `korvel rules` as a program: what it writes, what it prints, and that a
// refused command changes nothing.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "support/ProgramRun.h"
#include "support/TempFolder.h"
#include "text/Gbk.h"

namespace korvel {
namespace {

using testsupport::Finished;
using testsupport::shellWord;
using testsupport::slurp;

class RulesCli : public ::testing::Test {
protected:
    std::filesystem::path rulesFile() const { return storage.path() / "rules.txt"; }

    // `shell`: commands the shell runs first, in the same process (limits it sets hold for korvel).
    Finished rules(const std::vector<std::string>& args, const std::string& shell = "") const {
        std::string line = shell + shellWord(KORVEL_BIN) + " rules";
        for (const auto& a : args) line += " " + shellWord(a);
        line += " --storage " + shellWord(storage.path().string());
        return testsupport::runShell(line, work.path());
    }

    void add(const std::vector<std::string>& args) {
        std::vector<std::string> all = {"add"};
        all.insert(all.end(), args.begin(), args.end());
        const Finished r = rules(all);
        ASSERT_EQ(r.exitCode, 0) << r.err;
    }

    testsupport::TempFolder storage, work;
};

TEST_F(RulesCli, AddListMoveRemove) {
    add({"--match", R"(^\d{13}$)", "--output", "{barcode}{TAB}1{ENTER}"});
    add({"--match", "^SHELF", "--output", ""});
    add({"--device", "866-goods-in", "--controls", "name", "--output", "in\t{barcode}\\"});
    Finished r = rules({"list"});
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(r.out,
              "1\t^\\\\d{13}$\t\tkeep\t{barcode}{TAB}1{ENTER}\n"
              "2\t^SHELF\t\tkeep\t\n"
              "3\t\t866-goods-in\tname\tin\\t{barcode}\\\\\n");

    ASSERT_EQ(rules({"move", "3", "1"}).exitCode, 0);
    EXPECT_EQ(rules({"list"}).out,
              "1\t\t866-goods-in\tname\tin\\t{barcode}\\\\\n"
              "2\t^\\\\d{13}$\t\tkeep\t{barcode}{TAB}1{ENTER}\n"
              "3\t^SHELF\t\tkeep\t\n");
    ASSERT_EQ(rules({"move", "1", "3"}).exitCode, 0);
    ASSERT_EQ(rules({"remove", "2"}).exitCode, 0);
    EXPECT_EQ(rules({"list"}).out,
              "1\t^\\\\d{13}$\t\tkeep\t{barcode}{TAB}1{ENTER}\n"
              "2\t\t866-goods-in\tname\tin\\t{barcode}\\\\\n");
    // The file is the one the receiver reads, and a person can read it.
    const std::string text = slurp(rulesFile());
    EXPECT_NE(text.find("[rule]\nmatch=^\\d{13}$\ndevice=\ncontrols=keep\n"), std::string::npos)
        << text;
}

TEST_F(RulesCli, OptionsFollowTheTemplateWhenTheyDifferFromTheirDefault) {
    add({"--output", "{barcode}", "--pace", "30"});
    add({"--pace", "0", "--match", "^B", "--output", "b"});
    add({"--output", "c"});
    // Written by hand, kept as written, shown as stored.
    std::ofstream(rulesFile(), std::ios::binary | std::ios::app) << "[rule]\npace=007\noutput=d\n";
    const Finished r = rules({"list"});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.out,
              "1\t\t\tkeep\t{barcode}\tpace=30\n"
              "2\t^B\t\tkeep\tb\n"
              "3\t\t\tkeep\tc\n"
              "4\t\t\tkeep\td\tpace=7\n");
    // A command that writes the file keeps every rule's options.
    ASSERT_EQ(rules({"move", "4", "1"}).exitCode, 0);
    const std::string text = slurp(rulesFile());
    EXPECT_NE(text.find("output=d\npace=7\n"), std::string::npos) << text;
    EXPECT_NE(text.find("output=b\npace=0\n"), std::string::npos) << text;
    EXPECT_EQ(rules({"list"}).out,
              "1\t\t\tkeep\td\tpace=7\n"
              "2\t\t\tkeep\t{barcode}\tpace=30\n"
              "3\t^B\t\tkeep\tb\n"
              "4\t\t\tkeep\tc\n");
}

TEST_F(RulesCli, ShowPrintsWhatWouldBeTyped) {
    add({"--match", R"(^\d{13}$)", "--output", "{barcode}{TAB}1{ENTER}"});
    add({"--match", "^SHELF", "--output", ""});
    add({"--match", "\x1D", "--controls", "name", "--output", "{barcode}"});
    add({"--match", "^(\\w+)-(\\w+)$", "--device", "p1", "--output", "{2}{{{1}}}{device}"});
    add({"--match", "^K", "--output", "{barcode}{x1D}"});
    struct Row {
        std::vector<std::string> args;
        const char* shown;
    };
    const std::vector<Row> rows = {
        {{"4006381333931"}, "4006381333931{TAB}1{ENTER}\n"},
        {{"SHELF-7"}, "\n"},
        {{"01\x1D"
          "17"},
         "01{{GS}}17\n"},
        {{"ab-cd", "--device", "p1"}, "cd{{ab}}p1\n"},
        {{"ab-cd", "--device", "p2"}, "ab-cd\n"},  // no rule: the barcode, no key (not ticked)
        {{"K\x04"}, "K{x04}{x1D}\n"},              // kept control character, then the template's
        {{"a{b}"}, "a{{b}}\n"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.args[0]);
        std::vector<std::string> args = {"show"};
        args.insert(args.end(), row.args.begin(), row.args.end());
        const Finished r = rules(args);
        EXPECT_EQ(r.exitCode, 0) << r.err;
        EXPECT_EQ(r.out, row.shown);
    }
}

TEST_F(RulesCli, ShowWithNoRuleTypesTheBarcodeAndTheTickedTrailingKey) {
    // "输出后模拟按键：" ticked with the Tab key, as the window stores it (GBK).
    std::ofstream(storage.path() / "config.ini", std::ios::binary)
        << text::utf8ToGbk("[同步条码]\r\n模拟回车=真\r\n模拟按键值=9|1\r\n");
    const Finished r = rules({"show", "ABC"});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.out, "ABC{TAB}\n");
}

TEST_F(RulesCli, RefusedCommandsChangeNothing) {
    add({"--match", "^A", "--output", "{barcode}"});
    const std::string before = slurp(rulesFile());
    struct Row {
        std::vector<std::string> args;
        int exitCode;
        const char* reason;
    };
    const std::vector<Row> rows = {
        {{}, 2, "give list, add, remove, move or show"},
        {{"drop"}, 2, "unknown rules command 'drop'"},
        {{"add", "--match", "(a", "--output", "x"}, 2, "bad expression: missing )"},
        {{"add", "--match", "(a)", "--output", "{2}"}, 2, "{2} but the expression has only 1"},
        {{"add", "--output", "{barcode"}, 2, "a { without its }"},
        {{"add", "--output", "{WAIT:3000}"}, 2, "more than 2000"},
        {{"add", "--match", "a"}, 2, "--output TEMPLATE is needed"},
        {{"add", "--controls", "hide", "--output", ""}, 2, "--controls wants keep, drop or name"},
        {{"add", "--colour", "red", "--output", ""}, 2, "unknown argument '--colour'"},
        {{"add", "--output"}, 2, "--output needs a value"},
        {{"add", "--output", "", "--pace", "201"}, 2, "--pace wants a wait in ms"},
        {{"add", "--output", "", "--pace", "-5"}, 2, "--pace wants"},
        {{"add", "--output", "", "--pace", "2.5"}, 2, "--pace wants"},
        {{"add", "--output", "", "--pace", ""}, 2, "--pace wants"},
        {{"add", "--output", "", "--pace"}, 2, "--pace needs a value"},
        {{"add", "--output", "", "--pace", "1", "--pace", "2"}, 2, "--pace is given more"},
        {{"add", "--output", "a", "--output", "b"}, 2, "--output is given more than once"},
        {{"remove"}, 2, "remove wants one rule number"},
        {{"remove", "0"}, 2, "'0' is not a rule number"},
        {{"remove", "x1"}, 2, "'x1' is not a rule number"},
        {{"remove", "2"}, 2, "there is no rule 2 (there is 1 rule)"},
        {{"move", "1"}, 2, "move wants two rule numbers"},
        {{"move", "1", "5"}, 2, "there is no rule 5"},
        {{"move", "1", "-1"}, 2, "'-1' is not a rule number"},
        {{"list", "all"}, 2, "unknown argument 'all'"},
        {{"show"}, 2, "show wants a barcode"},
        {{"show", "A", "--match", "x"}, 2, "unknown argument '--match'"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.args.empty() ? "(none)" : row.args[0] + " " + row.reason);
        const Finished r = rules(row.args);
        EXPECT_EQ(r.exitCode, row.exitCode);
        EXPECT_NE(r.err.find(row.reason), std::string::npos) << r.err;
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(slurp(rulesFile()), before);
    }
}

TEST_F(RulesCli, ADamagedOrUnwritableFileExitsOneAndIsLeftAsItIs) {
    struct Damage {
        const char* text;
        const char* reason;
    };
    for (const Damage& d : {Damage{"[rule]\nmatch=(\noutput=x\n", "line 1: bad expression"},
                            Damage{"[rule]\noutput=x\nspeed=3\n", "line 3: unknown key 'speed'"}}) {
        SCOPED_TRACE(d.text);
        std::ofstream(rulesFile(), std::ios::binary) << d.text;
        for (const auto& args : std::vector<std::vector<std::string>>{{"list"},
                                                                      {"show", "A"},
                                                                      {"add", "--output", "x"},
                                                                      {"remove", "1"},
                                                                      {"move", "1", "1"}}) {
            SCOPED_TRACE(args[0]);
            const Finished r = rules(args);
            EXPECT_EQ(r.exitCode, 1);
            EXPECT_NE(r.err.find(std::string("rules.txt ") + d.reason), std::string::npos) << r.err;
            EXPECT_EQ(slurp(rulesFile()), d.text);
        }
    }

    // The new file cannot be written whole (a file size limit of 512 bytes,
    // which binds root too; the signal it raises ignored, so write() fails).
    std::filesystem::remove(rulesFile());
    add({"--output", "x"});
    const std::string before = slurp(rulesFile());
    ASSERT_GT(before.size(), 512u);
    const Finished r = rules({"add", "--output", "y"}, "trap '' XFSZ; ulimit -f 1; ");
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_NE(r.err.find("cannot write"), std::string::npos) << r.err;
    EXPECT_EQ(slurp(rulesFile()), before);
    std::vector<std::string> names;  // and no temporary file beside it
    for (const auto& entry : std::filesystem::directory_iterator(storage.path()))
        names.push_back(entry.path().filename().string());
    EXPECT_EQ(names, std::vector<std::string>{"rules.txt"});
}

}  // namespace
}  // namespace korvel
