// `korvel --autostart on|off` as a program: its exit codes, its silence on success,
// and the entry it leaves in the folder its environment names.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "support/ProgramRun.h"
#include "support/TempFolder.h"

namespace korvel {
namespace {

using testsupport::Finished;
using testsupport::shellWord;
using testsupport::slurp;

class AutostartCli : public ::testing::Test {
protected:
    Finished run(const std::string& configHome, const std::string& args) const {
        return testsupport::runShell("env XDG_CONFIG_HOME=" + shellWord(configHome) + " " +
                                         shellWord(KORVEL_BIN) + " " + args,
                                     work.path());
    }
    std::filesystem::path entry() const { return config() / "autostart" / "korvel.desktop"; }
    std::filesystem::path config() const { return work.path() / "config"; }

    testsupport::TempFolder work;
};

TEST_F(AutostartCli, OnWritesTheEntryOffRemovesItBothSilently) {
    Finished r = run(config().string(), "--autostart on --port 2115 --storage /srv/scans");
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(r.out + r.err, "");
    EXPECT_NE(slurp(entry()).find("\nExec=korvel --tray --storage /srv/scans --port 2115\n"),
              std::string::npos);

    r = run(config().string(), "--autostart off");
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(r.out + r.err, "");
    EXPECT_FALSE(std::filesystem::exists(entry()));
    EXPECT_EQ(run(config().string(), "--autostart off").exitCode, 0);  // already off
}

TEST_F(AutostartCli, AnotherWordIsAUsageErrorAndChangesNothing) {
    for (const char* word : {"yes", "ON", "", "1"}) {
        SCOPED_TRACE(word);
        const Finished r = run(config().string(), std::string("--autostart ") + shellWord(word));
        EXPECT_EQ(r.exitCode, 2);
        EXPECT_EQ(r.out, "");
        EXPECT_NE(r.err, "");
        EXPECT_FALSE(std::filesystem::exists(config()));
    }
    EXPECT_EQ(run(config().string(), "--autostart").exitCode, 2);  // no word at all
}

TEST_F(AutostartCli, AnEntryThatCannotBeWrittenGivesOneWithTheReason) {
    std::ofstream(config()) << "a file where the folder should be";
    const Finished r = run(config().string(), "--autostart on");
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_NE(r.err.find(config().string()), std::string::npos) << r.err;
}

}  // namespace
}  // namespace korvel
