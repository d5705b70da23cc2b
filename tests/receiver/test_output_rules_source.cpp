// The receiver's rules follow rules.txt: a change is picked up on the next
// look, a damaged file is told once and the last good rules stay in force.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "input/RulesFile.h"
#include "receiver/OutputRulesSource.h"
#include "support/TempFolder.h"

namespace korvel::receiver {
namespace {

using input::ControlMode;

// What the chooser types for `barcode`, or "(plain)" when no rule decides.
std::string typed(const OutputRulesSource& source, const std::string& barcode) {
    const input::OutputChooser chooser = source.chooser();
    if (!chooser) return "(no rules)";
    const auto chosen = chooser({barcode, "p", "p", "", ""});
    if (!chosen) return "(plain)";
    const std::string pace =
        chosen->paceMs ? " at " + std::to_string(*chosen->paceMs) + " ms" : std::string();
    return input::renderSequence(chosen->sequence) + pace;
}

TEST(OutputRulesSource, FollowsTheFileAndKeepsTheLastGoodRules) {
    testsupport::TempFolder storage;
    const auto file = input::rulesFilePath(storage.path());
    OutputRulesSource source(storage.path());
    EXPECT_EQ(source.refresh(), "");  // no file: no rules
    EXPECT_EQ(typed(source, "A1"), "(no rules)");

    ASSERT_EQ(input::writeRulesFile(file, {{"^A", "", ControlMode::Keep, "<{barcode}>"}}), "");
    EXPECT_EQ(source.refresh(), "");
    EXPECT_EQ(typed(source, "A1"), "<A1>");
    EXPECT_EQ(typed(source, "B1"), "(plain)");

    // Damaged by hand: told once, the rules read before stay.
    std::ofstream(file, std::ios::app) << "[rule]\nmatch=(\noutput=\n";
    EXPECT_NE(source.refresh().find("rules.txt line"), std::string::npos);
    EXPECT_EQ(source.refresh(), "");
    EXPECT_EQ(typed(source, "A1"), "<A1>");

    // Mended: the new rules apply, each with its own pace (none: the global one).
    ASSERT_EQ(
        input::writeRulesFile(file, {{"^B", "", ControlMode::Keep, "[{barcode}]"},
                                     {"^C", "", ControlMode::Keep, "{barcode}", {{"pace", "40"}}}}),
        "");
    EXPECT_EQ(source.refresh(), "");
    EXPECT_EQ(typed(source, "A1"), "(plain)");
    EXPECT_EQ(typed(source, "B1"), "[B1]");
    EXPECT_EQ(typed(source, "C1"), "C1 at 40 ms");

    // Removed: no rules at all.
    std::filesystem::remove(file);
    EXPECT_EQ(source.refresh(), "");
    EXPECT_EQ(typed(source, "B1"), "(no rules)");
}

TEST(OutputRulesSource, ADamagedFileAtStartLeavesNoRules) {
    testsupport::TempFolder storage;
    std::ofstream(input::rulesFilePath(storage.path())) << "[rule]\noutput={nope}\n";
    OutputRulesSource source(storage.path());
    EXPECT_NE(source.refresh().find("unknown field {nope}"), std::string::npos);
    EXPECT_EQ(typed(source, "A1"), "(no rules)");
}

}  // namespace
}  // namespace korvel::receiver
