// The output rules: template language, first-match choice and rules.txt.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "input/OutputRules.h"
#include "input/OutputTemplate.h"
#include "input/RulesFile.h"
#include "support/TempFolder.h"

namespace korvel::input {
namespace {

// Expands `output` for one scan and renders what would be typed.
std::string typed(const std::string& output, ControlMode mode = ControlMode::Keep,
                  std::string_view barcode = "4006381333931") {
    const TemplateParse parse = parseTemplate(output);
    EXPECT_TRUE(parse.ok()) << parse.error;
    ScanFields fields{barcode, {"G1", "", "中三"}, "仓库机", "2026-03-01", "08:15:02"};
    return renderSequence(expandTemplate(parse.parsed, fields, mode));
}

TEST(OutputTemplate, FieldsKeysAndBracesAsTyped) {
    struct Row {
        const char* output;
        const char* shown;
    };
    const Row rows[] = {
        {"{barcode}{TAB}1{ENTER}", "4006381333931{TAB}1{ENTER}"},
        {"", ""},
        {"{barcode}", "4006381333931"},
        {"[{1}|{2}|{3}]", "[G1||中三]"},
        {"{device} {date} {time}", "仓库机 2026-03-01 08:15:02"},
        {"{{{barcode}}}", "{{4006381333931}}"},
        {"a}}b{{c", "a}}b{{c"},
        {"{UP}{DOWN}{LEFT}{RIGHT}{ESC}{BACKSPACE}{DELETE}{HOME}{END}",
         "{UP}{DOWN}{LEFT}{RIGHT}{ESC}{BACKSPACE}{DELETE}{HOME}{END}"},
        {"{enter}{Tab}{Barcode}", "{ENTER}{TAB}4006381333931"},
        {"A{x1D}B{x0a}", "A{x1D}B{x0A}"},
        {"{x7F}", "{x7F}"},
        {"{barcode}{WAIT:500}{ENTER}{WAIT:1500}", "4006381333931{WAIT:500}{ENTER}{WAIT:1500}"},
        {"入库：{barcode}，数量 1", "入库：4006381333931，数量 1"},
        {"\t", "{x09}"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.output);
        EXPECT_EQ(typed(row.output), row.shown);
    }
}

TEST(OutputTemplate, TextKeysAndPausesStayInOrderAsSeparateSteps) {
    const TemplateParse parse = parseTemplate("a{barcode}b{TAB}{WAIT:20}c{x1D}");
    ASSERT_TRUE(parse.ok());
    const OutputSequence seq = expandTemplate(parse.parsed, {"X"}, ControlMode::Keep);
    const OutputSequence want = {OutputStep::textStep("aXb"), OutputStep::keyStep(9),
                                 OutputStep::waitStep(20), OutputStep::textStep("c\x1D")};
    EXPECT_EQ(seq, want);
}

TEST(OutputTemplate, ControlModesApplyToBarcodeAndGroupsOnly) {
    const std::string gs1 =
        "]d2\x1D"
        "0104006381333931\x1D"
        "10ABC\x04";
    struct Row {
        ControlMode mode;
        const char* shown;
    };
    const Row rows[] = {
        {ControlMode::Keep, "]d2{x1D}0104006381333931{x1D}10ABC{x04}|{x1E}"},
        {ControlMode::Drop, "]d2010400638133393110ABC|{x1E}"},
        {ControlMode::Name, "]d2{{GS}}0104006381333931{{GS}}10ABC{{EOT}}|{x1E}"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(controlModeWord(row.mode)));
        EXPECT_EQ(typed("{barcode}|{x1E}", row.mode, gs1), row.shown);
    }
    // Every control character has its ASCII name.
    EXPECT_EQ(typed("{barcode}", ControlMode::Name, std::string("\0\x1F\x7F\r\n", 5)),
              "{{NUL}}{{US}}{{DEL}}{{CR}}{{LF}}");
    // The names mode types braces as text: the sequence's text is "{GS}".
    const TemplateParse parse = parseTemplate("{barcode}");
    const OutputSequence seq = expandTemplate(parse.parsed,
                                              {"a\x1D"
                                               "b"},
                                              ControlMode::Name);
    ASSERT_EQ(seq.size(), 1u);
    EXPECT_EQ(seq[0].text, "a{GS}b");
}

TEST(OutputTemplate, BadTemplatesAreRefusedWithTheirReason) {
    struct Row {
        const char* output;
        const char* reason;
    };
    const Row rows[] = {
        {"{barcode", "a { without its } at character 1"},
        {"ab}c", "a } without its { at character 3"},
        {"中{x{1}", "a { without its } at character 2"},
        {"{foo}", "unknown field {foo}"},
        {"{}", "unknown field {}"},
        {"{0}", "unknown field {0}"},
        {"{10}", "unknown field {10}"},
        {"{x41}", "{x41} is not a control character"},
        {"{x1}", "unknown field {x1}"},
        {"{WAIT:}", "{WAIT:} needs a number of milliseconds"},
        {"{WAIT:-5}", "{WAIT:-5} needs a number"},
        {"{WAIT:2001}", "the pauses add up to 2001 ms, more than 2000"},
        {"{WAIT:1500}{WAIT:600}", "the pauses add up to 2100 ms"},
        {"\xff\xfe", "not valid UTF-8"},
        {"ok 😀", "\"😀\" cannot be typed"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.output);
        const TemplateParse parse = parseTemplate(row.output);
        EXPECT_NE(parse.error.find(row.reason), std::string::npos) << parse.error;
    }
    EXPECT_TRUE(parseTemplate("{WAIT:2000}").ok());
}

std::shared_ptr<const OutputRules> compiled(const std::vector<OutputRule>& rules) {
    std::string error;
    auto out = OutputRules::compile(rules, error);
    EXPECT_TRUE(out) << error;
    return out;
}

TEST(OutputRules, FirstMatchingRuleDecides) {
    using M = ControlMode;
    const auto rules = compiled({
        {R"(^\d{13}$)", "", M::Keep, "{barcode}{TAB}1{ENTER}"},
        {"^SHELF", "", M::Keep, ""},
        {"", "phone-b", M::Keep, "B:{barcode}"},
        {R"(^(\d+)-(\w+)$)", "phone-a", M::Keep, "{2}/{1}/{device}"},
        {"^..$", "", M::Keep, "<{barcode}>"},
        {"\x1D", "", M::Name, "{barcode}{ENTER}"},
        {R"(^(a)|(b)$)", "", M::Keep, "[{1}][{2}]"},
    });
    ASSERT_TRUE(rules);
    struct Row {
        const char* barcode;
        const char* device;
        int rule;  // 0: none
        const char* shown;
    };
    const Row rows[] = {
        {"4006381333931", "phone-a", 1, "4006381333931{TAB}1{ENTER}"},
        {"40063813339310", "phone-a", 0, ""},  // found anywhere, but ^...$ wants all of it
        {"SHELF-12", "phone-b", 2, ""},
        {"123-abc", "phone-b", 3, "B:123-abc"},
        {"123-abc", "phone-a", 4, "abc/123/甲机"},
        {"中文", "phone-c", 5, "<中文>"},  // "." is one character, Chinese included
        {"中", "phone-c", 0, ""},
        {"01\x1D"
         "10X",
         "phone-c", 6, "01{{GS}}10X{ENTER}"},
        {"b", "phone-c", 7, "[][b]"},  // a group that took no part is empty
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.barcode);
        const auto decision = rules->decide({row.barcode, row.device, "甲机", "", ""});
        if (row.rule == 0) {
            EXPECT_FALSE(decision);
            continue;
        }
        ASSERT_TRUE(decision);
        EXPECT_EQ(decision->rule, row.rule);
        EXPECT_EQ(renderSequence(decision->sequence), row.shown);
    }
}

TEST(OutputRules, BadRulesAreRefusedWithTheirReasonAndPlace) {
    using M = ControlMode;
    struct Row {
        OutputRule rule;
        const char* reason;
    };
    const Row rows[] = {
        {{"(ab", "", M::Keep, "{barcode}"}, "bad expression: missing )"},
        {{"^(a)$", "", M::Keep, "{2}"}, "{2} but the expression has only 1 group"},
        {{"", "p", M::Keep, "{1}"}, "{1} but the rule has no expression group"},
        {{"a", "", M::Keep, "{nope}"}, "bad output: unknown field {nope}"},
        {{"a", "", M::Keep, "x\ny"}, "the output holds a line break"},
        {{"a\n", "", M::Keep, ""}, "the expression holds a line break"},
        {{"a", "p\r", M::Keep, ""}, "the phone id holds a line break"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.reason);
        EXPECT_NE(ruleError(row.rule).find(row.reason), std::string::npos) << ruleError(row.rule);
        std::string error;
        EXPECT_FALSE(OutputRules::compile({{"", "", M::Keep, ""}, row.rule}, error));
        EXPECT_EQ(error.rfind("rule 2: ", 0), 0u) << error;
    }
    EXPECT_EQ(ruleError({"^(a)(b)(c)(d)(e)(f)(g)(h)(i)(j)$", "", M::Keep, "{9}"}), "");
}

TEST(RulesFile, RoundTripKeepsEveryField) {
    const std::vector<OutputRule> rules = {
        {R"(^\d{13}$)", "", ControlMode::Keep, "{barcode}{TAB}1{ENTER}"},
        {"^SHELF", "", ControlMode::Drop, ""},
        {"", "866123", ControlMode::Name, " 入库 {barcode}\t{{x}} "},
        {"a=b # c", "id=1", ControlMode::Keep, "=#[rule]"},
        {"^P", "", ControlMode::Keep, "{barcode}", {{"pace", "40"}}},
        {"^Q", "", ControlMode::Keep, "{barcode}", {{"pace", "0"}}},
    };
    testsupport::TempFolder folder;
    const auto file = rulesFilePath(folder.path());
    EXPECT_TRUE(readRulesFile(file).ok());  // no file: no rules
    EXPECT_TRUE(readRulesFile(file).rules.empty());
    ASSERT_EQ(writeRulesFile(file, rules), "");
    const RulesRead back = readRulesFile(file);
    ASSERT_TRUE(back.ok()) << back.error;
    EXPECT_EQ(back.rules, rules);
    EXPECT_FALSE(std::filesystem::exists(file.string() + ".tmp"));
}

TEST(RulesFile, AFileEditedByHand) {
    // BOM, CRLF, comments, blank lines, spaces around keys, keys in any order,
    // missing keys taking their defaults.
    const std::string text =
        "\xEF\xBB\xBF# mine\r\n\r\n  [rule]  \r\n  output={barcode}{ENTER}\r\n"
        "match=^A\r\n   # note\r\n[rule]\ncontrols=name\noutput=\n";
    const RulesRead read = parseRulesText(text);
    ASSERT_TRUE(read.ok()) << read.error;
    const std::vector<OutputRule> want = {{"^A", "", ControlMode::Keep, "{barcode}{ENTER}"},
                                          {"", "", ControlMode::Name, ""}};
    EXPECT_EQ(read.rules, want);
}

TEST(RulesFile, OptionsAreKeptInTheirBlockAndWrittenBackInOrder) {
    // An option may stand anywhere in its block; it is stored in its plain form.
    const RulesRead read =
        parseRulesText("[rule]\npace=020\nmatch=^A\noutput={barcode}\n[rule]\noutput=x\n");
    ASSERT_TRUE(read.ok()) << read.error;
    ASSERT_EQ(read.rules.size(), 2u);
    EXPECT_EQ(read.rules[0].options, (std::vector<RuleOption>{{"pace", "20"}}));
    EXPECT_TRUE(read.rules[1].options.empty());
    // Written back after the rule's own values, and read the same again.
    const std::string text = rulesText(read.rules);
    EXPECT_NE(text.find("[rule]\nmatch=^A\ndevice=\ncontrols=keep\noutput={barcode}\npace=20\n"),
              std::string::npos)
        << text;
    EXPECT_EQ(parseRulesText(text).rules, read.rules);

    // The pace a rule decides with: its own unless it is the default.
    EXPECT_EQ(rulePace(read.rules[0].options), 20);
    EXPECT_EQ(rulePace(read.rules[1].options), std::nullopt);
    EXPECT_EQ(rulePace({{"pace", "0"}}), std::nullopt);
    EXPECT_EQ(changedRuleOptions({{"pace", "0"}}), std::vector<RuleOption>{});
    EXPECT_EQ(changedRuleOptions({{"pace", "5"}}), (std::vector<RuleOption>{{"pace", "5"}}));
}

TEST(RulesFile, ADamagedFileIsRefusedWithTheLine) {
    struct Row {
        const char* text;
        const char* reason;
    };
    const Row rows[] = {
        {"match=a\n", "line 1: a value before the first [rule]"},
        {"[rule]\noutput=x\nhello\n", "line 3: neither [rule] nor key=value"},
        {"[rule]\nouptut=x\n",
         "line 2: unknown key 'ouptut' (match, device, controls, output, pace)"},
        {"[rule]\noutput=x\npace=201\n", "line 3: pace= wants a wait in ms"},
        {"[rule]\noutput=x\npace=-1\n", "line 3: pace= wants"},
        {"[rule]\noutput=x\npace= 5\n", "line 3: pace= wants"},
        {"[rule]\noutput=x\npace=\n", "line 3: pace= wants"},
        {"[rule]\npace=5\noutput=x\npace=6\n", "line 4: pace= given twice"},
        {"pace=5\n[rule]\noutput=x\n", "line 1: a value before the first [rule]"},
        {"[rule]\noutput=x\noutput=y\n", "line 3: output= given twice"},
        {"[rule]\ncontrols=Keep\noutput=\n", "line 2: controls= wants keep, drop or name"},
        {"[rule]\nmatch=a\n\n[rule]\noutput=\n", "line 1: the rule has no output= line"},
        {"[rule]\noutput=\n[rule]\nmatch=(\noutput=\n", "line 3: bad expression"},
        {"[rule]\nmatch=a\noutput={1}\n", "line 1: bad output: {1}"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.text);
        const RulesRead read = parseRulesText(row.text);
        EXPECT_NE(read.error.find("rules.txt " + std::string(row.reason)), std::string::npos)
            << read.error;
    }
}

TEST(RulesFile, ARuleThatCannotBeReadBackIsNotWritten) {
    testsupport::TempFolder folder;
    const auto file = rulesFilePath(folder.path());
    ASSERT_EQ(writeRulesFile(file, {{"a", "", ControlMode::Keep, "x"}}), "");
    EXPECT_NE(writeRulesFile(file, {{"a", "", ControlMode::Keep, "x\ny"}}), "");
    EXPECT_NE(writeRulesFile(file, {{"a", "", ControlMode::Keep, "x", {{"speed", "1"}}}}), "");
    EXPECT_NE(writeRulesFile(file, {{"a", "", ControlMode::Keep, "x", {{"pace", "x\n"}}}}), "");
    EXPECT_EQ(readRulesFile(file).rules.size(), 1u);
    // An unwritable place fails with its reason and leaves no temporary file.
    EXPECT_NE(writeRulesFile(folder.path() / "no" / "rules.txt", {}), "");
}

}  // namespace
}  // namespace korvel::input
