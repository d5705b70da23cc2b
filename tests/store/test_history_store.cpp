// Opening the history, inserting, deleting and counting records.
#include <fstream>

#include "StoreTestSupport.h"
#include "store/BarcodeCleaning.h"
#include "store/StoreTexts.h"

namespace korvel::store::testing {
namespace {

TEST(HistoryStoreOpen, FirstStartCreatesFoldersFileAndBothTables) {
    TempFolder folder;
    const auto storage = folder.path() / "Korvel";
    SqliteDatabase db;
    HistoryStore store(db);
    ASSERT_TRUE(store.openOrCreate(storage));
    EXPECT_TRUE(std::filesystem::is_directory(storage / "data"));
    EXPECT_TRUE(std::filesystem::is_regular_file(storage / "data" / "content.db"));
    EXPECT_EQ(store.countRecords(), 0);
    // The history's own tables; the search index's tables are ours, beside them.
    auto tables = rawRows(storage / "data" / "content.db",
                          "select sql from sqlite_master where type='table' and name not like "
                          "'korvel\\_search%' escape '\\' order by name");
    ASSERT_EQ(tables.size(), 2u);
    EXPECT_EQ(tables[0][0],
              "CREATE TABLE config(id integer PRIMARY KEY,com_name text unique,com_status "
              "text,com_value text)");
    EXPECT_EQ(
        tables[1][0],
        "CREATE TABLE tiaoma(id integer PRIMARY KEY,Date text,time text,user text NOT NULL DEFAULT "
        "'',tiaoma text NOT NULL DEFAULT '',beizhu text NOT NULL DEFAULT '')");
}

TEST(HistoryStoreOpen, ReopenKeepsRecordsAndDropsTheOldLookupIndex) {
    TempFolder folder;
    {
        SqliteDatabase db;
        HistoryStore store(db);
        ASSERT_TRUE(store.openOrCreate(folder.path()));
        std::string code = "123";
        ASSERT_TRUE(store.insertRecord("20260101", "08:00:00", "dev", code, ""));
        // Earlier versions kept this index; it slowed every bulk upload.
        ASSERT_TRUE(db.exec("CREATE INDEX tiaoma_user_code ON tiaoma(user,tiaoma)"));
    }
    SqliteDatabase db;
    FakeUi ui;
    HistoryStore store(db, &ui);
    ASSERT_TRUE(store.openOrCreate(folder.path()));
    EXPECT_EQ(store.countRecords(), 1);
    EXPECT_TRUE(ui.notices.empty());
    auto indexes = rawRows(
        HistoryStore::databasePath(folder.path()),
        "select name from sqlite_master where type='index' and tbl_name='tiaoma' order by name");
    ASSERT_EQ(indexes.size(), 2u);
    EXPECT_EQ(indexes[0][0], "tiaoma_date");
    EXPECT_EQ(indexes[1][0], "tiaoma_user_id");
}

TEST(HistoryStoreOpen, AJournalFallbackIsToldOnce) {
    TempFolder folder;
    const auto file = HistoryStore::databasePath(folder.path());
    {
        SqliteDatabase db;
        HistoryStore store(db);
        ASSERT_TRUE(store.openOrCreate(folder.path()));
        ASSERT_TRUE(db.exec("PRAGMA journal_mode = DELETE"));
    }
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(file.string().c_str(), &other), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(other, "BEGIN; select count(*) from tiaoma;", nullptr, nullptr, nullptr),
              SQLITE_OK);
    SqliteDatabase db;
    FakeUi ui;
    HistoryStore store(db, &ui);
    ASSERT_TRUE(store.openOrCreate(folder.path()));
    sqlite3_exec(other, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_close(other);
    ASSERT_EQ(ui.notices.size(), 1u);
    EXPECT_EQ(ui.notices[0].rfind(texts::journalFallback(), 0), 0u);
    std::string code = "456";
    EXPECT_TRUE(store.insertRecord("20260101", "08:00:00", "dev", code, ""));
    EXPECT_EQ(store.countRecords(), 1);
}

TEST(HistoryStoreOpen, FailsWhenTheFolderCannotBeMade) {
    TempFolder folder;
    const auto blocker = folder.path() / "file";
    { std::ofstream(blocker) << "x"; }
    SqliteDatabase db;
    HistoryStore store(db);
    EXPECT_FALSE(store.openOrCreate(blocker));
    EXPECT_FALSE(db.isOpen());
}

TEST(HistoryStoreOpen, OperationsBeforeOpenFail) {
    SqliteDatabase db;
    FakeUi ui;
    HistoryStore store(db, &ui);
    std::string code = "123";
    EXPECT_FALSE(store.insertRecord("20260101", "08:00:00", "dev", code, ""));
    EXPECT_FALSE(store.deleteNewestMatching("dev", "123"));
    EXPECT_FALSE(store.executeChangeStatements("update tiaoma set beizhu='x'"));
    EXPECT_FALSE(store.insertUploadBatch("('a','b','c','d','e')", "dev"));
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_NE(ui.messages[0].text.find("the database is not open"), std::string::npos);
    EXPECT_EQ(store.countRecords(), -1);
}

using HistoryStoreTest = StoreTest;

TEST_F(HistoryStoreTest, InsertStoresAllColumnsUnchanged) {
    const std::string code = gbk("条码'%_\\;--") + "\"x\"";
    const std::string remark = "it's 100%";
    std::string barcode = code;
    ASSERT_TRUE(store.insertRecord("20260102", "23:59:59", "abc123", barcode, remark));
    EXPECT_EQ(barcode, code);
    SqliteCursor c = db.query("select id, Date, time, user, tiaoma, beizhu from tiaoma");
    ASSERT_TRUE(c.step());
    EXPECT_EQ(c.columnInt64(0), 1);
    EXPECT_EQ(c.columnText(1), "20260102");
    EXPECT_EQ(c.columnText(2), "23:59:59");
    EXPECT_EQ(c.columnText(3), "abc123");
    EXPECT_EQ(c.columnText(4), code);
    EXPECT_EQ(c.columnText(5), remark);
    EXPECT_FALSE(c.step());
    c.finalize();
    auto raw = rawRows(file(), "select tiaoma, typeof(beizhu) from tiaoma");
    EXPECT_EQ(raw[0][0], "条码'%_\\;--\"x\"");
    EXPECT_EQ(raw[0][1], "text");
}

TEST_F(HistoryStoreTest, EmptyValuesAreEmptyTextNotNull) {
    ASSERT_TRUE(addRecord("", "", ""));
    auto raw = rawRows(file(), "select typeof(user), typeof(tiaoma), typeof(beizhu) from tiaoma");
    EXPECT_EQ(raw[0], (std::vector<std::string>{"text", "text", "text"}));
}

TEST_F(HistoryStoreTest, PlaceholderIsRemovedFromTheStoredAndReturnedBarcode) {
    const std::string ph = gbk("输入条码点击搜索或添加");
    struct Case {
        const char* name;
        std::string in, out;
    } cases[] = {
        {"whole text", ph, ""},
        {"around a barcode", ph + "690123" + ph, "690123"},
        {"inside Chinese text", gbk("前") + ph + gbk("后"), gbk("前后")},
        {"no placeholder", "ABC", "ABC"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string barcode = c.in;
        ASSERT_TRUE(store.insertRecord("20260101", "08:00:00", "dev", barcode, ""));
        EXPECT_EQ(barcode, c.out);
        EXPECT_EQ(barcodes().back(), c.out);
    }
}

TEST(BarcodeCleaning, RemovalIgnoresAsciiCaseAndRespectsCharacters) {
    struct Case {
        const char* name;
        std::string text, pattern, out;
    } cases[] = {
        {"ASCII case ignored", "xxAbCyyABCabc", "abc", "xxyy"},
        {"double-byte characters match exactly", gbk("甲乙甲乙"), gbk("乙"), gbk("甲甲")},
        // "\x81\xca" is one character; the placeholder begins with \xca\xe4
        // and must not be found starting on its trail byte.
        {"no match across a character boundary",
         std::string("\x81\xca") + gbk("输入条码点击搜索或添加").substr(1),
         gbk("输入条码点击搜索或添加"),
         std::string("\x81\xca") + gbk("输入条码点击搜索或添加").substr(1)},
        // "\x81\x41" and "\x81\x61" are different characters though their
        // trail bytes are 'A' and 'a'.
        {"trail bytes are not letters", std::string("\x81\x41"), std::string("\x81\x61"),
         std::string("\x81\x41")},
        {"empty pattern", "abc", "", "abc"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(removeIgnoringAsciiCase(c.text, c.pattern), c.out);
    }
    EXPECT_EQ(removePlaceholder(gbk("输入条码点击搜索或添加") + "9"), "9");
}

TEST_F(HistoryStoreTest, AStoredRecordIsReportedCleanedOfThePlaceholder) {
    ASSERT_TRUE(addRecord("dev", "first"));
    ASSERT_TRUE(addRecord("dev", gbk("输入条码点击搜索或添加") + "second"));
    EXPECT_EQ(ui.stored, (std::vector<std::string>{"first", "second"}));
}

TEST_F(HistoryStoreTest, DeleteRemovesOnlyTheNewestOfEqualBarcodes) {
    for (const char* remark : {"1", "2", "3"}) ASSERT_TRUE(addRecord("dev", "X1", remark));
    ASSERT_TRUE(store.deleteNewestMatching("dev", "X1"));
    SqliteCursor c = db.query("select beizhu from tiaoma order by id");
    std::vector<std::string> left;
    while (c.step()) left.push_back(c.columnText(0));
    EXPECT_EQ(left, (std::vector<std::string>{"1", "2"}));
}

TEST_F(HistoryStoreTest, DeleteFindsEachStoredFormOfTheBarcode) {
    const std::string code = gbk("码'9");
    struct Case {
        const char* name;
        std::string stored;
        bool removed;
    } cases[] = {
        {"the barcode", code, true},
        {"with the intercept mark", code + gbk("||拦截标记"), true},
        {"from the app", gbk("来自APP[Korvel]:") + code, true},
        {"longer barcode", code + "0", false},
        {"mark without the separator", code + gbk("拦截标记"), false},
        {"prefix case differs", gbk("来自app[Korvel]:") + code, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(db.exec("delete from tiaoma"));
        ASSERT_TRUE(addRecord("dev", c.stored));
        ASSERT_TRUE(addRecord("other", c.stored));
        EXPECT_TRUE(store.deleteNewestMatching("dev", code));
        const auto left = rawRows(file(), "select user from tiaoma order by id");
        std::vector<std::vector<std::string>> expected;
        if (!c.removed) expected.push_back({"dev"});
        expected.push_back({"other"});  // other devices are never touched
        EXPECT_EQ(left, expected);
    }
}

TEST_F(HistoryStoreTest, DeleteOfTheNewestFormAmongMixedForms) {
    ASSERT_TRUE(addRecord("dev", "A", "plain"));
    ASSERT_TRUE(addRecord("dev", gbk("来自APP[Korvel]:") + "A", "app"));
    ASSERT_TRUE(addRecord("other", "A", "other device, newer"));
    ASSERT_TRUE(store.deleteNewestMatching("dev", "A"));
    auto left = rawRows(file(), "select beizhu from tiaoma order by id");
    EXPECT_EQ(left, (std::vector<std::vector<std::string>>{{"plain"}, {"other device, newer"}}));
}

TEST_F(HistoryStoreTest, DeleteWithoutAMatchStillRuns) {
    ASSERT_TRUE(addRecord("dev", "A"));
    EXPECT_TRUE(store.deleteNewestMatching("dev", "' or '1'='1"));
    EXPECT_TRUE(store.deleteNewestMatching("nobody", "A"));
    EXPECT_EQ(store.countRecords(), 1);
}

TEST_F(HistoryStoreTest, CountFollowsInsertsAndIsMinusOneWithoutTheTable) {
    for (int i = 0; i < 5; ++i) ASSERT_TRUE(addRecord("dev", std::to_string(i)));
    EXPECT_EQ(store.countRecords(), 5);
    ASSERT_TRUE(db.exec("drop table tiaoma"));
    EXPECT_EQ(store.countRecords(), -1);
}

TEST_F(HistoryStoreTest, WalkGivesADayOrEveryRecordOldestFirstAndStopsWhenAsked) {
    // Days interleaved by arrival: the walk follows the ids, not the dates.
    const struct {
        const char *date, *barcode;
    } added[] = {{"20260102", "b1"}, {"20260101", "a1"}, {"20260102", "b2"}, {"20260101", "a2"}};
    for (const auto& a : added) {
        std::string code = a.barcode;
        ASSERT_TRUE(store.insertRecord(a.date, "08:00:00", "dev", code, gbk("备注")));
    }
    auto walk = [&](const std::optional<std::string>& day, size_t stopAfter = 99) {
        std::vector<std::string> seen;
        const auto end = store.forEachRecord(day, [&](const BarcodeRecord& r) {
            seen.push_back(r.date + "/" + r.tiaoma);
            EXPECT_EQ(r.beizhu, gbk("备注"));
            return seen.size() < stopAfter;
        });
        return std::pair(end, seen);
    };
    using End = HistoryStore::WalkEnd;
    using Seen = std::vector<std::string>;
    EXPECT_EQ(walk(std::nullopt), std::pair(End::Finished, Seen{"20260102/b1", "20260101/a1",
                                                                "20260102/b2", "20260101/a2"}));
    EXPECT_EQ(walk("20260102"), std::pair(End::Finished, Seen{"20260102/b1", "20260102/b2"}));
    EXPECT_EQ(walk("20260103"), std::pair(End::Finished, Seen{}));
    EXPECT_EQ(walk(std::nullopt, 1), std::pair(End::Stopped, Seen{"20260102/b1"}));
    EXPECT_EQ(store.countRecords(std::string("20260101")), 2);
    EXPECT_EQ(store.countRecords(std::optional<std::string>()), 4);

    ASSERT_TRUE(db.exec("drop table tiaoma"));
    EXPECT_EQ(walk(std::nullopt).first, End::Failed);
    EXPECT_EQ(store.countRecords(std::string("20260101")), -1);
}

}  // namespace
}  // namespace korvel::store::testing
