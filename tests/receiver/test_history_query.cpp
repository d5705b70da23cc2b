// History queries on a real database: which criterion wins, the result lines,
// LIKE as the search means it, values that cannot change the statement, and
// the live search ending on the latest text however fast texts come.
#include <gtest/gtest.h>

#include "receiver/HistoryQuery.h"
#include "receiver/LiveSearch.h"
#include "store/HistoryStore.h"
#include "store/SqliteDatabase.h"
#include "support/PumpedExecutor.h"
#include "support/TempFolder.h"
#include "text/Gbk.h"

namespace korvel::receiver {
namespace {

std::string gbk(const char* utf8) { return text::utf8ToGbk(utf8); }
std::string utf8(const std::string& g) { return text::gbkToUtf8(g); }

class HistoryQueryTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(history.openOrCreate(folder.path())); }
    void add(const char* date, const char* time, const char* user, const char* barcodeUtf8,
             const char* remark = "") {
        std::string barcode = gbk(barcodeUtf8);
        ASSERT_TRUE(history.insertRecord(date, time, user, barcode, gbk(remark)));
    }
    // Criteria and result as UTF-8.
    std::string query(HistoryCriteria c, bool names = false) {
        for (std::string* field : {&c.date, &c.deviceId, &c.barcodePart, &c.remark})
            *field = text::utf8ToGbk(*field);
        LineForm form;
        form.showSource = names;
        form.displayName = [](const std::string& user) {
            return user == "p1" ? text::utf8ToGbk("一号") : user;
        };
        return utf8(queryHistory(history, c, form));
    }

    testsupport::TempFolder folder;
    store::SqliteDatabase db;
    store::HistoryStore history{db};
};

TEST_F(HistoryQueryTest, FirstGivenCriterionDecidesStatementAndOrder) {
    add("20261201", "08:00:00", "p1", "690111", "备");
    add("20261201", "09:00:00", "p2", "123456");
    add("20261202", "10:00:00", "p1", "690222", "备");
    add("20261202", "11:00:00", "PC", "x'y");
    struct Case {
        const char* name;
        HistoryCriteria criteria;
        const char* expected;
    };
    const Case cases[] = {
        {"day oldest first",
         {"20261201", "p2", "690", ""},
         "1, 20261201, 08:00:00, 690111\r\n2, 20261201, 09:00:00, 123456\r\n"},
        {"short date is skipped for the device",
         {"2026", "p1", "", ""},
         "1, 20261202, 10:00:00, 690222\r\n2, 20261201, 08:00:00, 690111\r\n"},
        {"barcode part newest first",
         {"", "", "690", "x"},
         "1, 20261202, 10:00:00, 690222\r\n2, 20261201, 08:00:00, 690111\r\n"},
        {"remark",
         {"", "", "", "备"},
         "1, 20261202, 10:00:00, 690222\r\n2, 20261201, 08:00:00, 690111\r\n"},
        {"an apostrophe is only a character",
         {"", "", "x'y", ""},
         "1, 20261202, 11:00:00, x'y\r\n"},
        {"an apostrophe cannot widen the day", {"20261201' or '1'='1", "", "", ""}, ""},
        {"% is a wildcard", {"", "", "6%2", ""}, "1, 20261202, 10:00:00, 690222\r\n"},
        {"_ is a wildcard", {"", "", "12_456", ""}, "1, 20261201, 09:00:00, 123456\r\n"},
        {"no criterion cannot run", {"", "", "", ""}, "空"},
    };
    for (const Case& c : cases) EXPECT_EQ(query(c.criteria), c.expected) << c.name;
}

TEST_F(HistoryQueryTest, LinesNameTheSourceWhenAsked) {
    add("20261201", "08:00:00", "p1", "A1");
    add("20261201", "08:00:01", "p9", "B2");
    add("20261201", "08:00:02", "PC", "条码");
    EXPECT_EQ(query({"20261201", "", "", ""}, true),
              "1, 20261201, 08:00:00, 一号, A1\r\n2, 20261201, 08:00:01, p9, B2\r\n"
              "3, 20261201, 08:00:02, PC, 条码\r\n");
}

TEST_F(HistoryQueryTest, ALimitedResultGetsTheOverflowNoticeInFront) {
    std::string batch;
    for (int i = 1; i <= 1200; ++i) {
        if (!batch.empty()) batch += ",";
        batch += "('20261203','08:00:00','p1','" + std::to_string(i) + "','')";
    }
    ASSERT_TRUE(history.insertUploadBatch(batch, "p1"));
    const std::string text = query({"20261203", "", "", ""});
    const std::string notice = "查询结果超过1000条，建议缩小范围或按日期导出后查看所有。\r\n";
    ASSERT_EQ(text.rfind(notice, 0), 0u);
    EXPECT_NE(text.find(notice + "1, 20261203, 08:00:00, 1\r\n"), std::string::npos);
    EXPECT_TRUE(text.ends_with("1000, 20261203, 08:00:00, 1000\r\n"));
}

TEST_F(HistoryQueryTest, EveryReturnedRecordReachesTheSink) {
    add("20261201", "08:00:00", "p1", "A1");
    add("20261201", "09:00:00", "p1", "B2");
    std::vector<std::string> seen;
    queryHistory(history, {"20261201", "", "", ""}, {},
                 [&](const store::BarcodeRecord& r) { seen.push_back(r.tiaoma + "@" + r.time); });
    EXPECT_EQ(seen, (std::vector<std::string>{"A1@08:00:00", "B2@09:00:00"}));
}

TEST(HistoryQueryRules, QueryOnAClosedDatabaseIsTheFailureText) {
    store::SqliteDatabase closed;
    store::HistoryStore history(closed);
    EXPECT_EQ(utf8(queryHistory(history, {"20261201", "", "", ""}, {})), "空");
}

TEST(HistoryQueryRules, LiveSearchStartsFromTwoGbkBytes) {
    const std::string placeholder = gbk("输入条码点击搜索或添加");
    struct Case {
        bool on;
        std::string text;
        bool starts;
    };
    const Case cases[] = {
        {true, "6", false},         {true, "69", true},    {true, gbk("条"), true},
        {true, placeholder, false}, {false, "690", false}, {true, "", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(startsLiveSearch(c.on, c.text, placeholder), c.starts) << utf8(c.text);
}

TEST_F(HistoryQueryTest, LiveSearchIsOldestFirstAndEndsOnTheLatestText) {
    for (int i = 0; i < 3000; ++i) {
        std::string b = "69" + std::to_string(i);
        ASSERT_TRUE(history.insertRecord("20261201", "08:00:00", "p1", b, ""));
    }
    add("20261201", "09:00:00", "p1", "ZZ9");
    testsupport::PumpedExecutor executor;
    LiveSearch live(store::HistoryStore::databasePath(folder.path()), executor);
    std::vector<std::string> shown;  // first barcode of each result shown
    auto done = [&](const std::vector<store::BarcodeRecord>& records) {
        shown.push_back(
            records.empty() ? "" : records.front().tiaoma + "/" + std::to_string(records.size()));
    };
    // Typed faster than the searches end: the last text's result is shown last.
    for (const char* typed : {"69", "691", "6912", "ZZ"}) live.search(typed, done);
    ASSERT_TRUE(executor.pumpUntil([&] { return !shown.empty() && shown.back() == "ZZ9/1"; }));
    executor.pumpUntil([] { return false; }, 200);  // nothing older arrives afterwards
    EXPECT_EQ(shown.back(), "ZZ9/1");

    shown.clear();
    live.search("69", done);
    ASSERT_TRUE(executor.pumpUntil([&] { return !shown.empty(); }));
    EXPECT_EQ(shown.back(), "690/1000");  // oldest first, at most 1000
}

}  // namespace
}  // namespace korvel::receiver
