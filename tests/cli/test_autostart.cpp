// The autostart entry: where it lives, what it starts (the Exec line a session will
// split back into arguments), and writing and removing it on a real folder.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "app/cli/Autostart.h"
#include "app/cli/AutostartCommand.h"
#include "support/TempFolder.h"

using namespace korvel;
using korvel::app::AutostartLaunch;

namespace {

std::string readFile(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The Exec value of `entry`, unescaped as a string value and split into arguments
// by the desktop entry rules, the way a session reads it.
std::vector<std::string> execArguments(const std::string& entry) {
    const std::size_t at = entry.find("\nExec=");
    const std::string raw = entry.substr(at + 6, entry.find('\n', at + 1) - at - 6);
    std::string value;
    for (std::size_t i = 0; i < raw.size(); ++i) {
        if (raw[i] != '\\' || i + 1 == raw.size()) {
            value += raw[i];
            continue;
        }
        const char c = raw[++i];
        value += c == 's' ? ' ' : c == 'n' ? '\n' : c == 't' ? '\t' : c == 'r' ? '\r' : c;
    }
    std::vector<std::string> args;
    std::string arg;
    bool inArg = false, quoted = false;
    for (std::size_t i = 0; i < value.size(); ++i) {
        const char c = value[i];
        // Field codes ("%%" is a literal '%') are expanded over the whole line, the
        // way GLib and KDE read it, quoted or not.
        if (c == '%' && i + 1 < value.size() && value[i + 1] == '%') {
            arg += value[++i];
            inArg = true;
        } else if (quoted) {
            if (c == '"')
                quoted = false;
            else if (c == '\\' && i + 1 < value.size())
                arg += value[++i];
            else
                arg += c;
        } else if (c == ' ') {
            if (inArg) args.push_back(arg);
            arg.clear();
            inArg = false;
        } else if (c == '"') {
            quoted = inArg = true;
        } else {
            arg += c;
            inArg = true;
        }
    }
    if (inArg) args.push_back(arg);
    return args;
}

TEST(AutostartFilePath, FollowsTheBaseDirectoryRules) {
    struct Case {
        const char* xdgConfigHome;
        const char* home;
        const char* expected;  // "" = no place
    } cases[] = {
        {"/x/config", "/home/u", "/x/config/autostart/korvel.desktop"},
        {nullptr, "/home/u", "/home/u/.config/autostart/korvel.desktop"},
        {"", "/home/u", "/home/u/.config/autostart/korvel.desktop"},
        {"relative/config", "/home/u", "/home/u/.config/autostart/korvel.desktop"},
        {nullptr, nullptr, ""},
        {nullptr, "relative", ""},
        {"/x/config", nullptr, "/x/config/autostart/korvel.desktop"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.xdgConfigHome ? c.xdgConfigHome : "(unset)") + " / " +
                     (c.home ? c.home : "(unset)"));
        EXPECT_EQ(app::autostartFilePath(c.xdgConfigHome, c.home).string(), c.expected);
    }
}

TEST(AutostartEntry, ExecStartsTheTrayWithTheGivenOptionsExactly) {
    struct Case {
        AutostartLaunch launch;
        std::vector<std::string> args;
    } cases[] = {
        {{}, {"korvel", "--tray"}},
        {{"", 2115}, {"korvel", "--tray", "--port", "2115"}},
        {{"/srv/scans", std::nullopt}, {"korvel", "--tray", "--storage", "/srv/scans"}},
        {{"/home/u/扫描 数据", 115},
         {"korvel", "--tray", "--storage", "/home/u/扫描 数据", "--port", "115"}},
        // Characters a shell or the entry's own escapes would change.
        {{"/a\"b`c$d\\e'f", {}}, {"korvel", "--tray", "--storage", "/a\"b`c$d\\e'f"}},
        {{"/100%/%f;x|y&z", {}}, {"korvel", "--tray", "--storage", "/100%/%f;x|y&z"}},
        {{"/line\nbreak\ttab", {}}, {"korvel", "--tray", "--storage", "/line\nbreak\ttab"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.launch.storage);
        const std::string entry = app::autostartEntryText(c.launch);
        ASSERT_FALSE(entry.empty());
        EXPECT_EQ(entry.find("\nTryExec=korvel\n") != std::string::npos, true);
        // Exactly one Exec line: nothing in a folder name can add a key.
        EXPECT_EQ(entry.find("\nExec="), entry.rfind("\nExec="));
        EXPECT_EQ(execArguments(entry), c.args);
    }
}

TEST(AutostartEntry, AStorageNameThatIsNotUtf8IsRefused) {
    const std::string names[] = {"/data/\xc9\xa8\xc3\xe8", "/x\xff", "/x\xed\xa0\x80", "/x\xc0\xaf",
                                 "/x\xe6\x89"};
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        EXPECT_EQ(app::autostartEntryText({name, {}}), "");
        testsupport::TempFolder folder;
        const auto file = folder.path() / "autostart" / "korvel.desktop";
        EXPECT_NE(app::writeAutostartEntry(file, {name, {}}), "");
        EXPECT_FALSE(std::filesystem::exists(file));
    }
}

TEST(AutostartEntry, WrittenRewrittenAndRemoved) {
    testsupport::TempFolder folder;
    const auto file = folder.path() / "config" / "autostart" / "korvel.desktop";
    EXPECT_FALSE(app::autostartEntryExists(file));
    EXPECT_EQ(app::writeAutostartEntry(file, {"/first", 2000}), "");  // folders made
    EXPECT_TRUE(app::autostartEntryExists(file));
    EXPECT_EQ(app::writeAutostartEntry(file, {"", std::nullopt}), "");
    EXPECT_EQ(readFile(file), app::autostartEntryText({}));
    // Nothing but the entry is left in the folder.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(file.parent_path()),
                            std::filesystem::directory_iterator()),
              1);
    EXPECT_EQ(app::removeAutostartEntry(file), "");
    EXPECT_FALSE(app::autostartEntryExists(file));
    EXPECT_EQ(app::removeAutostartEntry(file), "");  // already gone: still off
}

TEST(AutostartEntry, FailuresAreReportedAndChangeNothing) {
    testsupport::TempFolder folder;
    // A file where the config folder should be.
    std::ofstream(folder.path() / "config") << "x";
    const auto blocked = folder.path() / "config" / "autostart" / "korvel.desktop";
    EXPECT_NE(app::writeAutostartEntry(blocked, {}), "");

    // A folder where the entry should be cannot be replaced or removed.
    const auto occupied = folder.path() / "autostart" / "korvel.desktop";
    std::filesystem::create_directories(occupied / "inside");
    EXPECT_NE(app::writeAutostartEntry(occupied, {}), "");
    EXPECT_NE(app::removeAutostartEntry(occupied), "");
    EXPECT_TRUE(std::filesystem::is_directory(occupied / "inside"));
    EXPECT_FALSE(std::filesystem::exists(folder.path() / "autostart" / "korvel.desktop.new"));
}

TEST(AutostartLaunch, TakesThisRunsOptionsWithAnAbsoluteStorage) {
    app::Options options;
    EXPECT_EQ(app::autostartLaunch(options).storage, "");
    EXPECT_FALSE(app::autostartLaunch(options).port);
    options.storage = "scans";
    options.port = 2115;
    const AutostartLaunch launch = app::autostartLaunch(options);
    EXPECT_EQ(launch.storage, (std::filesystem::current_path() / "scans").string());
    EXPECT_EQ(launch.port, 2115);
}

}  // namespace
