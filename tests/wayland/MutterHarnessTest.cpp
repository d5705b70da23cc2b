// The GNOME test desktop (headless mutter and the desktop portal): a program
// typing through the RemoteDesktop portal reaches a GTK 4 entry and a Qt 6
// field of other programs, whole and in order, once the test has answered the
// portal's permission dialog (in the layout's reach only); refused, the
// client hears so and types nothing.
#include <gtest/gtest.h>

#include <filesystem>

#include "support/TempFolder.h"
#include "wayland/MutterSession.h"
#include "x11/ChildProcess.h"

namespace korvel {
namespace {

using namespace std::chrono_literals;
using testing::ChildProcess;
using testing::MutterSession;

// The Python portal client typing `lines` (each with Return), as the desktop's user.
std::vector<std::string> portalClient(const MutterSession& desktop,
                                      const std::vector<std::string>& lines) {
    auto argv = desktop.asUser();
    for (const char* a : {"/usr/bin/python3", KORVEL_PORTAL_KEYS}) argv.push_back(a);
    argv.insert(argv.end(), lines.begin(), lines.end());
    return argv;
}

// A field of another program, what the client types there and the lines it writes.
struct Target {
    const char* name;
    std::vector<std::string> argv;  // the field's file is appended, then `extra`
    std::vector<std::string> extra;
    std::vector<std::string> typed;     // each followed by Return
    std::vector<std::string> expected;  // the field's lines
    const char* layout = "us";
};
void PrintTo(const Target& t, std::ostream* os) { *os << t.name; }

// Capitals and punctuation need Shift, which mutter adds by itself.
const std::vector<std::string> kLines = {"AbC123", "Zz-_ !@#:/"};

class MutterHarness : public ::testing::TestWithParam<Target> {};

TEST_P(MutterHarness, KeysTypedThroughThePortalReachTheFocusedField) {
    const Target& t = GetParam();
    testsupport::TempFolder temp("korvel-mutter");
    const std::string folder = temp.path().string();
    MutterSession desktop(folder, t.layout);
    ASSERT_TRUE(desktop.ok()) << desktop.logs();

    const std::string field = folder + "/field.txt";
    auto argv = t.argv;
    argv.push_back(field);
    argv.insert(argv.end(), t.extra.begin(), t.extra.end());
    ChildProcess target(argv, desktop.env());
    auto line = target.readLine(60s);
    while (line && *line != "active") line = target.readLine(60s);
    ASSERT_TRUE(line) << t.name << " did not get the focus\n" << desktop.logs();

    ChildProcess client(portalClient(desktop, t.typed), desktop.env());
    ASSERT_TRUE(desktop.acceptRemoteDesktopDialog(60)) << desktop.logs();
    EXPECT_EQ(client.readLine(60s), "started 1");
    EXPECT_EQ(client.readLine(60s), "typed");
    EXPECT_EQ(testing::waitLines(field, t.expected.size(), 30), t.expected) << desktop.logs();
}

TEST(MutterHarnessRefused, TheClientHearsOfTheRefusalAndTypesNothing) {
    testsupport::TempFolder temp("korvel-mutter");
    const std::string folder = temp.path().string();
    MutterSession desktop(folder);
    ASSERT_TRUE(desktop.ok()) << desktop.logs();
    const std::string field = folder + "/field.txt";
    ChildProcess target({KORVEL_GTK_ENTRY_PATH, field}, desktop.env());
    auto line = target.readLine(60s);
    while (line && *line != "active") line = target.readLine(60s);
    ASSERT_TRUE(line) << desktop.logs();

    ChildProcess client(portalClient(desktop, {"AbC123"}), desktop.env());
    ASSERT_TRUE(desktop.refuseRemoteDesktopDialog(60)) << desktop.logs();
    EXPECT_EQ(client.readLine(60s), "Start answered 1");
    EXPECT_EQ(client.readLine(60s), std::nullopt);  // it ended
    EXPECT_FALSE(std::filesystem::exists(field));
}

INSTANTIATE_TEST_SUITE_P(
    Fields, MutterHarness,
    ::testing::Values(
        Target{"Gtk", {KORVEL_GTK_ENTRY_PATH}, {}, kLines, kLines},
        Target{"Qt", {KORVEL_QT_FIELD_PATH}, {"field"}, kLines, kLines},
        // Tab moves to the form's second field.
        Target{"QtFormTab",
               {KORVEL_FORM_SINK_PATH},
               {"form"},
               {"AbC\t123", "x\ty"},
               {"AbC|123", "x|y"}},
        // Mutter types only what the layout has, AltGr added as
        // needed, and drops the rest without telling anyone.
        Target{
            "GtkGerman", {KORVEL_GTK_ENTRY_PATH}, {}, {"Zürich yz@€ 条"}, {"Zürich yz@€ "}, "de"},
        Target{"GtkOutsideTheLayout",
               {KORVEL_GTK_ENTRY_PATH},
               {},
               {"Zürich yz@€ 条"},
               {"Zrich yz@€ "}}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace korvel
