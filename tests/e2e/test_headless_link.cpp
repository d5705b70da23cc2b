// korvel --headless against phones over real TCP on 127.0.0.1: every reply,
// the rows in the database file and the lines on standard output and error.
#include <gtest/gtest.h>

#include <regex>

#include "e2e/E2eSupport.h"
#include "e2e/HeadlessProcess.h"
#include "settings/IniFile.h"
#include "text/Gbk.h"

using namespace korvel::e2e;

namespace {

constexpr int kQuietMs = 400;  // how long "no reply" is waited for

class HeadlessLink : public ::testing::Test {
protected:
    HeadlessProcess korvel;
    void SetUp() override { ASSERT_TRUE(korvel.start()) << korvel.err(); }
    std::vector<DbRow> rows() { return readRows(korvel.database()); }
};

}  // namespace

TEST_F(HeadlessLink, ProbeAndRegistration) {
    TestPhone phone(korvel.port());
    ASSERT_TRUE(phone.connected());
    EXPECT_EQ(phone.probe(), "loginin");
    EXPECT_EQ(phone.registerAs(62), "loginin");
    EXPECT_TRUE(korvel.waitForErr("状态: 已连接1台设备\n")) << korvel.err();
    TestPhone second(korvel.port(), "Phone2", phone.key(), "127.0.0.2");
    EXPECT_EQ(second.registerAs(), "loginin");
    EXPECT_TRUE(korvel.waitForErr("状态: 已连接2台设备\n")) << korvel.err();
    // A phone that comes back from the same address replaces its entry.
    TestPhone again(korvel.port(), "Phone2", phone.key(), "127.0.0.2");
    EXPECT_EQ(again.registerAs(), "loginin");
    EXPECT_EQ(phone.probe(), "loginin");
    EXPECT_EQ(korvel.err().find("已连接3台设备"), std::string::npos) << korvel.err();
}

TEST_F(HeadlessLink, AddIsStoredShownAndAnswered) {
    TestPhone phone(korvel.port(), "PhoneA1");
    const std::string before = today();
    EXPECT_EQ(phone.data("6901234567890"), "success");
    const std::string after = today();
    auto r = rows();
    ASSERT_EQ(r.size(), 1u);
    EXPECT_TRUE(r[0].date == before || r[0].date == after) << r[0].date;
    EXPECT_TRUE(
        std::regex_match(r[0].time, std::regex("([01][0-9]|2[0-3]):[0-5][0-9]:[0-5][0-9]")));
    EXPECT_EQ(r[0].user, "phonea1");
    EXPECT_EQ(r[0].tiaoma, "6901234567890");
    EXPECT_EQ(r[0].beizhu, "");
    EXPECT_TRUE(korvel.waitForOut(r[0].date + ", " + r[0].time + ", phonea1, 6901234567890\n"))
        << korvel.out();
}

TEST_F(HeadlessLink, FullWidthPayloadIsStoredShownAndAnsweredHalfWidth) {
    TestPhone phone(korvel.port());
    EXPECT_EQ(phone.data("６９０ＡＢｃ"), "success");
    auto r = rows();
    ASSERT_EQ(r.size(), 1u);
    EXPECT_EQ(r[0].tiaoma, "690ABc");
    EXPECT_TRUE(korvel.waitForOut(", phone1, 690ABc\n")) << korvel.out();
}

TEST_F(HeadlessLink, CountMismatchStoresNothingAndKeepsTheLink) {
    TestPhone phone(korvel.port());
    EXPECT_EQ(phone.data("中文a", "add", "", 5), "不匹配");
    EXPECT_EQ(phone.probe(), "loginin");
    EXPECT_EQ(phone.data("中文a", "add", "", 3), "success");
    auto r = rows();
    ASSERT_EQ(r.size(), 1u);
    EXPECT_EQ(r[0].tiaoma, "中文a");
}

TEST_F(HeadlessLink, RejectedPacketShapes) {
    struct Case {
        const char* name;
        std::string gbkText;
        std::string reply;
        bool closed;
    };
    const Case cases[] = {
        {"wrong key", "Kv7#q2LX$#$3$#$dev$#$abc", "密码错误", true},
        {"text without separator", "hello", "(closed)", true},
        {"probe with more text", "check_connect!", "(closed)", true},
        {"three fields", "Kv7#q2Lx$#$3$#$dev", "(no reply)", false},
        {"idle", " ", "(no reply)", false},
        {"unknown command", "Kv7#q2Lx$#$3$#$dev$#$abc$#$zap", "(no reply)", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestPhone phone(korvel.port());
        // A reply or a close is waited for as long as it takes; silence only briefly.
        EXPECT_EQ(phone.askText(c.gbkText, c.reply == "(no reply)" ? kQuietMs : 3000), c.reply);
        if (c.closed) {
            EXPECT_TRUE(phone.waitClosed());
        } else {
            EXPECT_EQ(phone.probe(), "loginin");
        }
    }
    EXPECT_TRUE(rows().empty());
}

TEST_F(HeadlessLink, DeleteRemovesTheNewestMatchingRow) {
    TestPhone phone(korvel.port());
    TestPhone other(korvel.port(), "Other");
    ASSERT_EQ(phone.data("X1"), "success");
    ASSERT_EQ(other.data("X1"), "success");
    ASSERT_EQ(phone.data("X1"), "success");
    auto before = rows();
    ASSERT_EQ(before.size(), 3u);
    EXPECT_EQ(phone.data("X1", "del"), "success_del");
    auto after = rows();
    ASSERT_EQ(after.size(), 2u);
    EXPECT_EQ(after[0].id, before[0].id);
    EXPECT_EQ(after[1].id, before[1].id);  // the other device's row stays
    EXPECT_TRUE(korvel.waitForOut("phone1, （删除记录：）X1\n")) << korvel.out();
    // A barcode this device never sent still counts as deleted.
    EXPECT_EQ(phone.data("never", "del"), "success_del");
}

TEST_F(HeadlessLink, UploadInThreeChunks) {
    TestPhone phone(korvel.port());
    EXPECT_EQ(phone.data("('20250101','08:00:00','p','A1','r1')", "upload_alldata", "1/3"),
              "upload_alldata_continue");
    EXPECT_EQ(phone.data(",('20250101','08:00:01','p','A2','')", "upload_alldata", "2/3"),
              "upload_alldata_continue");
    EXPECT_EQ(phone.data(",('20250102','09:00:00','p','条码3','r''3')", "upload_alldata", "ov3r"),
              "success_upload_alldata");
    auto r = rows();
    ASSERT_EQ(r.size(), 3u);
    EXPECT_EQ(r[0].tiaoma, "A1");
    EXPECT_EQ(r[0].beizhu, "r1");
    EXPECT_EQ(r[2].tiaoma, "条码3");
    EXPECT_EQ(r[2].beizhu, "r'3");
    EXPECT_EQ(r[2].date, "20250102");
    EXPECT_TRUE(korvel.waitForErr("进度: 正在获取记录(phone1)：2/3\n")) << korvel.err();
}

TEST_F(HeadlessLink, InterleavedUploadsOfTwoPhonesAreBothStored) {
    TestPhone a(korvel.port(), "PA");
    TestPhone b(korvel.port(), "PB");
    auto rec = [](const char* user, int i) {
        return std::string(i ? "," : "") + "('20250101','08:00:0" + std::to_string(i) + "','" +
               user + "','" + user + std::to_string(i) + "','')";
    };
    EXPECT_EQ(a.data(rec("a", 0), "upload_alldata", "1/3"), "upload_alldata_continue");
    EXPECT_EQ(b.data(rec("b", 0), "upload_alldata", "1/2"), "upload_alldata_continue");
    EXPECT_EQ(a.data(rec("a", 1), "upload_alldata", "2/3"), "upload_alldata_continue");
    EXPECT_EQ(b.data(rec("b", 1), "upload_alldata", "ov3r"), "success_upload_alldata");
    EXPECT_EQ(a.data(rec("a", 2), "upload_alldata", "ov3r"), "success_upload_alldata");
    std::vector<std::string> codes;
    for (const DbRow& r : rows()) codes.push_back(r.tiaoma);
    EXPECT_EQ(codes, (std::vector<std::string>{"b0", "b1", "a0", "a1", "a2"}));
}

TEST_F(HeadlessLink, UploadChangedRunsRowChangesOnly) {
    TestPhone phone(korvel.port());
    ASSERT_EQ(phone.data("C1"), "success");
    EXPECT_EQ(
        phone.data("UPDATE tiaoma SET beizhu='changed' WHERE tiaoma='C1'", "upload_changed", "1/2"),
        "upload_changed");
    EXPECT_EQ(phone.data("DROP TABLE tiaoma", "upload_changed", "2/2", -1, kQuietMs), "(no reply)");
    EXPECT_TRUE(tableExists(korvel.database(), "tiaoma"));
    auto r = rows();
    ASSERT_EQ(r.size(), 1u);
    EXPECT_EQ(r[0].beizhu, "changed");
    // The last packet of the changes is not run.
    EXPECT_EQ(phone.data("DELETE FROM tiaoma", "upload_changed", "ov3r", -1, kQuietMs),
              "(no reply)");
    EXPECT_EQ(rows().size(), 1u);
}

TEST(HeadlessSettings, ShowSourceDeviceOffGivesThreePartLines) {
    const auto root = makeTempFolder("cfg");
    const auto storage = root / "storage";
    ASSERT_TRUE(korvel::settings::writeIniString(
        storage / "config.ini", korvel::text::utf8ToGbk("设置"),
        korvel::text::utf8ToGbk("显示来源设备"), korvel::text::utf8ToGbk("假")));
    {
        HeadlessProcess korvel(storage);
        ASSERT_TRUE(korvel.start()) << korvel.err();
        TestPhone phone(korvel.port());
        ASSERT_EQ(phone.data("777"), "success");
        auto r = readRows(korvel.database());
        ASSERT_EQ(r.size(), 1u);
        EXPECT_TRUE(korvel.waitForOut(r[0].date + ", " + r[0].time + ", 777\n")) << korvel.out();
    }
    std::filesystem::remove_all(root);
}

TEST(HeadlessSettings, LinkKeyComesFromTheSettings) {
    const auto root = makeTempFolder("key");
    const auto storage = root / "storage";
    ASSERT_TRUE(korvel::settings::writeIniString(storage / "config.ini",
                                                 korvel::text::utf8ToGbk("连接"),
                                                 korvel::text::utf8ToGbk("密钥"), "Other#12"));
    {
        HeadlessProcess korvel(storage);
        ASSERT_TRUE(korvel.start()) << korvel.err();
        TestPhone builtIn(korvel.port());
        EXPECT_EQ(builtIn.data("1"), "(closed)");  // not even readable: no separator
        TestPhone phone(korvel.port(), "p", "Other#12");
        EXPECT_EQ(phone.data("1"), "success");
    }
    std::filesystem::remove_all(root);
}
