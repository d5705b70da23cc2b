// What `korvel` says about itself as a program: --version prints the version the
// build was configured with, and --help describes every sub-command the program
// dispatches and ends with its licence.
#include <gtest/gtest.h>

#include <string>

#include "app/cli/Commands.h"
#include "support/ProgramRun.h"
#include "support/TempFolder.h"

namespace korvel {
namespace {

using testsupport::Finished;

Finished runKorvel(const testsupport::TempFolder& work, const std::string& args) {
    return testsupport::runShell(testsupport::shellWord(KORVEL_BIN) + " " + args, work.path());
}

TEST(ProgramIdentity, VersionPrintsTheConfiguredVersionAndExitsZero) {
    testsupport::TempFolder work;
    const Finished r = runKorvel(work, "--version");
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(r.out, "korvel " KORVEL_CMAKE_VERSION "\n");
    EXPECT_EQ(r.err, "");
}

TEST(ProgramIdentity, HelpDescribesEveryDispatchedCommandAndEndsWithTheLicence) {
    testsupport::TempFolder work;
    const Finished r = runKorvel(work, "--help");
    ASSERT_EQ(r.exitCode, 0);
    ASSERT_FALSE(app::commands().empty());
    for (const app::Command& c : app::commands()) {
        SCOPED_TRACE(std::string(c.name));
        EXPECT_NE(r.out.find("\n  korvel " + std::string(c.name) + " "), std::string::npos)
            << r.out;
    }
    const std::size_t last = r.out.rfind('\n', r.out.size() - 2);
    ASSERT_NE(last, std::string::npos);
    EXPECT_EQ(r.out.substr(last + 1),
              "Korvel is free software under the MIT licence; copyright The Korvel authors.\n");
}

}  // namespace
}  // namespace korvel
