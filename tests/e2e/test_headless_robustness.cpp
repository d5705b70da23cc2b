// korvel --headless under hostile input, at start-up failures and at its stop.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <fstream>
#include <random>
#include <thread>

#include "e2e/E2eSupport.h"
#include "e2e/HeadlessProcess.h"
#include "link/LinkCodec.h"
#include "support/FreePort.h"

using namespace korvel::e2e;

namespace {

// A peer that connects, writes, and never reads.
int silentPeer(int port) { return korvel::testsupport::connectLoopback(port); }

}  // namespace

TEST(HeadlessRobustness, HostileInputStoresNothingAndTheNextPhoneIsServed) {
    HeadlessProcess korvel;
    ASSERT_TRUE(korvel.start()) << korvel.err();
    std::mt19937 gen(7);
    auto randomBytes = [&](size_t n) {
        std::string s(n, '\0');
        for (char& c : s) c = static_cast<char>(gen() & 0xFF);
        return s;
    };
    struct Case {
        const char* name;
        std::string bytes;
    };
    const Case cases[] = {
        {"random bytes", randomBytes(4096)},
        {"one MiB of hex digits", std::string(1 << 20, 'A')},
        {"one MiB of random bytes", randomBytes(1 << 20)},
        {"text that is not hex", "this is not hex at all $#$ but has separators"},
        {"odd length", "ABC"},
        {"one digit", "7"},
        {"zero byte first", std::string("\0ABCD", 5)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestPhone hostile(korvel.port());
        hostile.askBytes(c.bytes, 300);
        ASSERT_TRUE(korvel.running()) << korvel.err();
    }
    // A peer that writes a registration and then never reads its replies.
    int silent = silentPeer(korvel.port());
    ASSERT_GE(silent, 0);
    const std::string reg = korvel::link::encodePacket("check_connect$#$silent$#$62", "Kv7#q2Lx");
    ASSERT_EQ(::send(silent, reg.data(), reg.size(), MSG_NOSIGNAL),
              static_cast<ssize_t>(reg.size()));
    for (int i = 0; i < 200; ++i) {
        TestPhone dummy(korvel.port());  // connect/close churn alongside
        (void)dummy;
    }
    EXPECT_TRUE(readRows(korvel.database()).empty());
    TestPhone phone(korvel.port());
    EXPECT_EQ(phone.probe(), "loginin");
    EXPECT_EQ(phone.data("after"), "success");
    EXPECT_EQ(readRows(korvel.database()).size(), 1u);
    ::close(silent);
    EXPECT_TRUE(korvel.running());
}

TEST(HeadlessRobustness, PeerThatNeverReadsDoesNotHoldUpOthers) {
    HeadlessProcess korvel;
    ASSERT_TRUE(korvel.start()) << korvel.err();
    // Probes written one by one, their replies never read.
    int silent = silentPeer(korvel.port());
    ASSERT_GE(silent, 0);
    const std::string probe = korvel::link::encodePacket("check_connect", "Kv7#q2Lx");
    TestPhone phone(korvel.port());
    for (int round = 0; round < 100; ++round) {
        ssize_t n = ::send(silent, probe.data(), probe.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
        (void)n;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
        ASSERT_EQ(phone.probe(), "loginin") << "round " << round;
    }
    ::close(silent);
    EXPECT_TRUE(korvel.running());
}

TEST(HeadlessStop, SigtermSendsLoginOutToEveryPhoneAndExitsZero) {
    HeadlessProcess korvel;
    ASSERT_TRUE(korvel.start()) << korvel.err();
    std::vector<std::unique_ptr<TestPhone>> phones;
    for (int i = 0; i < 3; ++i) {
        phones.push_back(std::make_unique<TestPhone>(korvel.port(), "stop" + std::to_string(i),
                                                     "Kv7#q2Lx",
                                                     "127.0.0." + std::to_string(10 + i)));
        ASSERT_EQ(phones.back()->registerAs(), "loginin");
    }
    ASSERT_TRUE(korvel.waitForErr("已连接3台设备"));
    korvel.signal(SIGTERM);
    for (auto& p : phones) {
        EXPECT_EQ(p->askBytes("", 3000), "loginout");
    }
    std::optional<int> code = korvel.waitExit(5000);
    ASSERT_TRUE(code.has_value());
    EXPECT_EQ(*code, 0);
}

TEST(HeadlessStop, SigintStopsCleanlyWithoutPhones) {
    HeadlessProcess korvel;
    ASSERT_TRUE(korvel.start()) << korvel.err();
    korvel.signal(SIGINT);
    std::optional<int> code = korvel.waitExit(5000);
    ASSERT_TRUE(code.has_value());
    EXPECT_EQ(*code, 0);
}

TEST(HeadlessStart, DatabaseThatCannotOpenEndsTheRun) {
    const auto root = makeTempFolder("nodb");
    // The storage "folder" is a plain file: no data folder can be made in it.
    const auto storage = root / "storage";
    std::ofstream(storage) << "not a folder";
    {
        HeadlessProcess korvel(storage);
        EXPECT_FALSE(korvel.start());
        std::optional<int> code = korvel.waitExit(5000);
        ASSERT_TRUE(code.has_value());
        EXPECT_EQ(*code, 1);
        EXPECT_NE(
            korvel.err().find("错误: 数据库连接失败，请重新运行，问题依旧请联系作者。QQ：Vastrel"),
            std::string::npos)
            << korvel.err();
    }
    std::filesystem::remove_all(root);
}

TEST(HeadlessStart, PortInUseMovesToTheNextPort) {
    int port = 0, holder = -1;
    // Hold a free port, so the receiver has to move on from it.
    for (int attempt = 0; attempt < 20 && holder < 0; ++attempt) {
        port = freeLoopbackPort();
        holder = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_port = htons(static_cast<uint16_t>(port));
        a.sin_addr.s_addr = htonl(INADDR_ANY);
        if (::bind(holder, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 ||
            ::listen(holder, 1) != 0) {
            ::close(holder);
            holder = -1;
        }
    }
    ASSERT_GE(holder, 0);
    HeadlessProcess korvel;
    ASSERT_TRUE(korvel.start({}, port)) << korvel.err();
    // The next port, unless something else holds that one too.
    EXPECT_GT(korvel.port(), port) << korvel.err();
    EXPECT_LT(korvel.port(), port + 10) << korvel.err();
    TestPhone phone(korvel.port());
    EXPECT_EQ(phone.probe(), "loginin");
    ::close(holder);
}

TEST(KorvelPhone, ScriptSpeaksTheProtocolOverOneConnection) {
    HeadlessProcess korvel;
    ASSERT_TRUE(korvel.start()) << korvel.err();
    const auto script = korvel.storage().parent_path() / "script.txt";
    std::ofstream(script)
        << "probe\n"
           "register Tool1 62\n"
           "add 6901234567890\n"
           "add ＡＢＣ\n"
           "count 9\n"
           "add 123\n"
           "del 6901234567890\n"
           "upload --chunks 3 \"20250101|08:00:00|t|U1|\" 20250101|08:00:01|t|U2|x "
           "\"20250101|08:00:02|t|U3|y z\"\n"
           "timeout 300\n"
           "text \"no separator\"\n"
           "wait-close 2000\n";
    RunResult r = runProgram(
        KORVEL_PHONE_BIN,
        {"--port", std::to_string(korvel.port()), "--device", "Tool1", "script", script.string()},
        20000);
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(r.out,
              "loginin\nloginin\nsuccess\nsuccess\n不匹配\nsuccess_del\nupload_alldata_continue\n"
              "upload_alldata_continue\nsuccess_upload_alldata\n(closed)\n(closed)\n");
    auto rows = readRows(korvel.database());
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_EQ(rows[0].tiaoma, "ABC");
    EXPECT_EQ(rows[3].beizhu, "y z");
}

TEST(KorvelPhone, LoadModeChecksEveryReply) {
    HeadlessProcess korvel;
    ASSERT_TRUE(korvel.start()) << korvel.err();
    RunResult r = runProgram(
        KORVEL_PHONE_BIN,
        {"--port", std::to_string(korvel.port()), "load", "--phones", "3", "--adds", "50"}, 60000);
    EXPECT_EQ(r.exitCode, 0) << r.out;
    EXPECT_NE(r.out.find("sent=150 success=150"), std::string::npos) << r.out;
    EXPECT_EQ(readRows(korvel.database()).size(), 150u);
}
