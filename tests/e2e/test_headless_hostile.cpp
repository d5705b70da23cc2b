// korvel --headless against a peer on the same network that knows the link
// key: what it sends is refused or bounded, and honest phones lose nothing.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <csignal>

#include "e2e/E2eSupport.h"
#include "e2e/HeadlessProcess.h"
#include "phone/PhonePackets.h"
#include "settings/IniFile.h"
#include "text/Gbk.h"

using namespace korvel::e2e;

namespace {

constexpr int kQuietMs = 400;  // how long "no reply" is waited for

// Refused without an answer: silence, or the connection closed. A packet larger
// than what is held for one connection is handled in parts, and a part that is no
// packet ends the connection, which the peer may see before its wait is over.
bool unanswered(const std::string& reply) { return reply == "(no reply)" || reply == "(closed)"; }

std::vector<std::string> barcodes(const std::vector<DbRow>& rows) {
    std::vector<std::string> codes;
    for (const DbRow& r : rows) codes.push_back(r.tiaoma);
    return codes;
}

}  // namespace

// An id that cannot be kept whole (too long) or that would write into another
// device's entry of the device-name map, or break a history line, is malformed
// in a registration and in a data packet alike: no reply, nothing kept.
TEST(HeadlessHostile, DeviceIdsTooLongOrHoldingSeparatorsAreMalformed) {
    HeadlessProcess korvel;
    ASSERT_TRUE(korvel.start()) << korvel.err();
    TestPhone victim(korvel.port(), "victim");
    ASSERT_EQ(victim.registerAs(), "loginin");
    struct Case {
        const char* name;
        std::string id;
    } cases[] = {
        {"129 bytes", std::string(129, 'a')},
        {"256 KiB", std::string(256 * 1024, 'b')},
        {"a rename of another device", "victim=FORGED-NAME#*#x"},
        {"an equals sign", "a=b"},
        {"the map's terminator", "a#*#b"},
        {"a line feed", "a\nb"},
        {"a carriage return", "a\rb"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestPhone hostile(korvel.port(), c.id, "Kv7#q2Lx", "127.0.0.3");
        EXPECT_PRED1(unanswered,
                     hostile.askText(korvel::phone::registrationText(c.id, 62), kQuietMs));
        EXPECT_PRED1(unanswered, hostile.data("X1", "add", "", -1, kQuietMs));
    }
    EXPECT_TRUE(readRows(korvel.database()).empty());
    EXPECT_EQ(korvel.err().find("已连接2台设备"), std::string::npos) << korvel.err();
    // The longest id a phone may send still works; the victim keeps its name.
    TestPhone longest(korvel.port(), std::string(128, 'c'), "Kv7#q2Lx", "127.0.0.4");
    EXPECT_EQ(longest.registerAs(), "loginin");
    EXPECT_EQ(longest.data("L1"), "success");
    EXPECT_EQ(victim.data("V1"), "success");
    auto r = readRows(korvel.database());
    ASSERT_EQ(r.size(), 2u);
    EXPECT_TRUE(korvel.waitForOut(", victim, V1\n")) << korvel.out();
}

// With "只接受已知设备" on, a device that is not known can neither delete nor
// change the history.
TEST(HeadlessHostile, WithOnlyKnownDevicesAStrangerCannotDeleteOrChange) {
    const auto root = makeTempFolder("known");
    const auto storage = root / "storage";
    ASSERT_TRUE(korvel::settings::writeIniString(
        storage / "config.ini", korvel::text::utf8ToGbk("连接"),
        korvel::text::utf8ToGbk("只接受已知设备"), korvel::text::utf8ToGbk("真")));
    {
        HeadlessProcess korvel(storage);
        ASSERT_TRUE(korvel.start()) << korvel.err();
        TestPhone stranger(korvel.port(), "stranger");
        ASSERT_EQ(stranger.data("S1"), "success");  // adds are stored as always
        EXPECT_EQ(stranger.data("S1", "del"), "fail_del");
        EXPECT_EQ(stranger.data("DELETE FROM tiaoma", "upload_changed", "1/1", -1, kQuietMs),
                  "(no reply)");
        EXPECT_EQ(barcodes(readRows(korvel.database())), std::vector<std::string>{"S1"});
    }
    std::filesystem::remove_all(root);
}

// Change statements stay within bounds of length, functions and ids; after
// them an honest add longer than those bounds is stored whole.
TEST(HeadlessHostile, ChangeStatementsAreBoundedAndHonestAddsStayWhole) {
    HeadlessProcess korvel;
    ASSERT_TRUE(korvel.start()) << korvel.err();
    TestPhone phone(korvel.port());
    ASSERT_EQ(phone.data("A1"), "success");
    // The first two run for seconds where nothing bounds them.
    EXPECT_EQ(phone.data("UPDATE tiaoma SET beizhu=randomblob(20000000)", "upload_changed", "1/1",
                         -1, 3000),
              "(no reply)");
    EXPECT_EQ(phone.data("INSERT INTO tiaoma(tiaoma) VALUES(zeroblob(10000000)),"
                         "(zeroblob(10000000))",
                         "upload_changed", "1/1", -1, 3000),
              "(no reply)");
    const char* refused[][2] = {
        {"rows without end",
         "WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x+1 FROM c LIMIT 3) "
         "INSERT INTO tiaoma(tiaoma) SELECT x FROM c"},
        {"the largest id", "INSERT INTO tiaoma(id,tiaoma) VALUES(9223372036854775807,'top')"},
        {"a function no edit needs", "UPDATE tiaoma SET beizhu=hex(tiaoma)"},
    };
    for (auto& c : refused) {
        SCOPED_TRACE(c[0]);
        EXPECT_EQ(phone.data(c[1], "upload_changed", "1/1", -1, kQuietMs), "(no reply)");
    }
    const std::string longText(2 * 1024 * 1024 + 1, 'L');
    EXPECT_EQ(phone.data("UPDATE tiaoma SET beizhu='" + longText + "'", "upload_changed", "1/1", -1,
                         3000),
              "(no reply)");
    auto before = readRows(korvel.database());
    EXPECT_EQ(barcodes(before), std::vector<std::string>{"A1"});
    EXPECT_EQ(before.at(0).beizhu, "");
    // An edit with the functions a phone uses runs.
    EXPECT_EQ(phone.data("UPDATE tiaoma SET beizhu=upper(trim(' ok ')) WHERE tiaoma LIKE 'a%'",
                         "upload_changed", "1/1"),
              "upload_changed");
    // The length limit held for the change statements alone.
    EXPECT_EQ(phone.data(longText, "add", "", -1, 20000), "success");
    EXPECT_EQ(phone.data("A2"), "success");
    EXPECT_EQ(phone.data("A2", "del"), "success_del");
    auto r = readRows(korvel.database());
    ASSERT_EQ(r.size(), 2u);
    EXPECT_EQ(r[0].beizhu, "OK");
    EXPECT_EQ(r[1].tiaoma, longText);
    EXPECT_EQ(r[1].id, r[0].id + 1);
}

// Two adds that reach the receiver together (a phone that got no reply in
// time sends its next scan) are two packets: both stored, both answered.
TEST(HeadlessHostile, TwoAddsInOneSendAreBothStoredAndAnswered) {
    HeadlessProcess korvel;
    ASSERT_TRUE(korvel.start()) << korvel.err();
    TestPhone phone(korvel.port());
    struct Case {
        const char* name;
        std::string first, second;
    } cases[] = {
        {"plain", "6901234567892", "6901234567893"},
        {"Chinese and digits", "条码一", "42"},
        {"a short one first", "1", "6901234567894"},
    };
    std::vector<std::string> stored;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(phone.askBytesFor(phone.dataPacket(c.first) + phone.dataPacket(c.second),
                                    2 * std::string("success").size()),
                  "successsuccess");
        stored.push_back(c.first);
        stored.push_back(c.second);
        EXPECT_EQ(barcodes(readRows(korvel.database())), stored);
    }
}

// One receiver per storage folder: a second one says which process holds the
// folder and ends; the commands read the history meanwhile; a receiver killed
// outright leaves the folder free.
TEST(HeadlessHostile, ASecondReceiverOnTheSameFolderEndsAndNamesTheFirst) {
    HeadlessProcess first;
    ASSERT_TRUE(first.start()) << first.err();
    TestPhone phone(first.port());
    ASSERT_EQ(phone.data("F1"), "success");
    {
        HeadlessProcess second(first.storage());
        EXPECT_FALSE(second.start());
        EXPECT_EQ(second.waitExit(5000), std::optional<int>(1));
        EXPECT_NE(second.err().find("错误: 存储文件夹已被进程 "), std::string::npos)
            << second.err();
        EXPECT_EQ(second.err().find("监听"), std::string::npos) << second.err();
    }
    const RunResult history = runProgram(
        KORVEL_BIN, {"history", "--storage", first.storage().string(), "--search", "F1"}, 10000);
    EXPECT_EQ(history.exitCode, 0) << history.err;
    EXPECT_NE(history.out.find("F1"), std::string::npos) << history.out;
    EXPECT_EQ(phone.data("F2"), "success");

    first.signal(SIGKILL);
    ASSERT_TRUE(first.waitExit(5000).has_value());
    HeadlessProcess third(first.storage());
    ASSERT_TRUE(third.start()) << third.err();
    TestPhone again(third.port());
    EXPECT_EQ(again.data("T1"), "success");
    EXPECT_EQ(barcodes(readRows(third.database())), (std::vector<std::string>{"F1", "F2", "T1"}));
}

// The history is the user's alone: the folders and files made for it are
// closed to other users whatever the umask allows.
TEST(HeadlessHostile, StorageFolderAndHistoryFilesAreTheOwnersOnly) {
    const mode_t umaskBefore = ::umask(022);
    HeadlessProcess korvel;
    ASSERT_TRUE(korvel.start()) << korvel.err();
    TestPhone phone(korvel.port());
    ASSERT_EQ(phone.data("P1"), "success");
    namespace fs = std::filesystem;
    auto mode = [](const fs::path& p) {
        struct stat st {};
        return ::stat(p.c_str(), &st) == 0 ? static_cast<int>(st.st_mode & 0777) : -1;
    };
    const fs::path data = korvel.storage() / "data";
    EXPECT_EQ(mode(korvel.storage()), 0700);
    EXPECT_EQ(mode(data), 0700);
    for (const char* name : {"content.db", "content.db-wal", "content.db-shm"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(mode(data / name), 0600);
    }
    ::umask(umaskBefore);
}
