// `korvel history` reading the database while `korvel --headless` fills it:
// every run sees a consistent prefix of the adds, never a locked database.
#include <gtest/gtest.h>

#include <atomic>
#include <sstream>
#include <thread>

#include "e2e/E2eSupport.h"
#include "e2e/HeadlessProcess.h"

using namespace korvel::e2e;

namespace {

std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) out.push_back(line);
    return out;
}

RunResult history(const HeadlessProcess& korvel, std::vector<std::string> args) {
    args.insert(args.begin(), "history");
    args.insert(args.end(), {"--storage", korvel.storage().string()});
    return runProgram(KORVEL_BIN, args, 20000);
}

TEST(HeadlessHistory, ReadsWhileTheReceiverWrites) {
    HeadlessProcess korvel;
    ASSERT_TRUE(korvel.start()) << korvel.err();
    std::atomic<int> answered{0};
    std::thread phoneThread([&] {
        TestPhone phone(korvel.port(), "Writer");
        for (int i = 0; i < 900; ++i) {
            if (phone.data("W" + std::to_string(i), "add") != "success") break;
            ++answered;
        }
    });
    const std::string day = today();
    int runs = 0;
    while (answered < 900 && runs < 40) {
        ++runs;
        const int before = answered;
        const RunResult r = history(korvel, {"--day", day, "--no-names"});
        ASSERT_EQ(r.exitCode, 0) << r.err;
        EXPECT_EQ(r.err, "");
        const std::vector<std::string> got = lines(r.out);
        ASSERT_GE(static_cast<int>(got.size()), before) << r.out.substr(0, 200);
        for (size_t n = 0; n < got.size(); ++n) {
            const std::string head = std::to_string(n + 1) + ", " + day + ", ";
            ASSERT_EQ(got[n].rfind(head, 0), 0u) << got[n];
            ASSERT_TRUE(got[n].ends_with(", W" + std::to_string(n))) << got[n];
        }
    }
    phoneThread.join();  // the searches below need every add
    ASSERT_EQ(answered, 900);
    EXPECT_GT(runs, 1);

    // The search button's order, names from the stored map, and usage errors.
    const RunResult search = history(korvel, {"--search", "W12", "--names"});
    ASSERT_EQ(search.exitCode, 0);
    const std::vector<std::string> found = lines(search.out);
    ASSERT_GE(found.size(), 2u);
    EXPECT_TRUE(found[0].ends_with(", writer, W129")) << found[0];
    EXPECT_TRUE(found.back().ends_with(", writer, W12")) << found.back();
    for (const std::vector<std::string>& bad : {std::vector<std::string>{},
                                                {"--day", "2026-12-01"},
                                                {"--day", day, "--search", "W"},
                                                {"--search"},
                                                {"--colour", "red"}}) {
        const RunResult r = history(korvel, bad);
        EXPECT_EQ(r.exitCode, 2);
        EXPECT_NE(r.err.find("usage: korvel history"), std::string::npos) << r.err;
    }
}

TEST(HeadlessHistory, NoDatabaseYetIsTheFailureTextAndCreatesNothing) {
    const std::filesystem::path empty = makeTempFolder("history-none");
    const RunResult r =
        runProgram(KORVEL_BIN, {"history", "--search", "x", "--storage", empty.string()}, 20000);
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(r.out, "空\n");
    EXPECT_TRUE(std::filesystem::is_empty(empty));
    std::filesystem::remove_all(empty);
}

}  // namespace
