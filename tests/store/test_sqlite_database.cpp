// The access layer: opening, GBK at the boundary, errors, cursors.
#include <chrono>
#include <functional>
#include <thread>

#include "StoreTestSupport.h"

namespace korvel::store::testing {
namespace {

std::string pragma(SqliteDatabase& db, const char* name) {
    SqliteCursor c = db.query(std::string("PRAGMA ") + name);
    return c.step() ? c.columnText(0) : "<none>";
}

// A file made by another program, in SQLite's default rollback mode.
void makeRollbackFile(const std::string& path) {
    sqlite3* raw = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &raw), SQLITE_OK);
    ASSERT_EQ(
        sqlite3_exec(raw, "create table t(a); insert into t values(1)", nullptr, nullptr, nullptr),
        SQLITE_OK);
    sqlite3_close(raw);
}

// New, reopened and foreign files alike: a crash or power loss must never
// corrupt the history, so none may run unsynced in rollback mode.
TEST(SqliteDatabaseOpen, EveryFileRunsWithAWriteAheadLogAndNormalSync) {
    TempFolder folder;
    const auto path = (folder.path() / "x.db").string();
    struct Case {
        const char* name;
        std::function<void()> before;
    } cases[] = {
        {"new file", [] {}},
        {"file this layer made", [] {}},
        {"rollback-mode file of another program",
         [&] {
             std::filesystem::remove(path);
             makeRollbackFile(path);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.before();
        SqliteDatabase db;
        ASSERT_TRUE(db.open(path, "", true));
        EXPECT_TRUE(db.usesWriteAheadLog());
        EXPECT_EQ(db.journalFallback(), "");
        EXPECT_EQ(pragma(db, "journal_mode"), "wal");
        EXPECT_EQ(pragma(db, "synchronous"), "1");
        EXPECT_TRUE(db.exec("create table if not exists t(a); insert into t values(2)"));
        ASSERT_TRUE(db.close());
        // A clean close folds the log into the file: the file alone holds everything.
        EXPECT_FALSE(std::filesystem::exists(path + "-wal"));
    }
    const std::string copy = (folder.path() / "copy.db").string();
    std::filesystem::copy_file(path, copy);
    sqlite3* raw = nullptr;
    ASSERT_EQ(sqlite3_open_v2(copy.c_str(), &raw, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
    sqlite3_stmt* stmt = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(raw, "select count(*) from t", -1, &stmt, nullptr), SQLITE_OK);
    ASSERT_EQ(sqlite3_step(stmt), SQLITE_ROW);
    EXPECT_EQ(sqlite3_column_int(stmt, 0), 2);
    sqlite3_finalize(stmt);
    sqlite3_close(raw);
}

// A new file opened by this layer, with an empty table t.
class SqliteDatabaseWithTable : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(db.open(path, "", true));
        ASSERT_TRUE(db.exec("create table t(a)"));
    }
    TempFolder folder;
    const std::string path = (folder.path() / "x.db").string();
    SqliteDatabase db;
};

// Once the log is long enough, a thread's connection checkpoints it; a close
// must still be the last one and fold the log into the file.
TEST_F(SqliteDatabaseWithTable, CloseFoldsTheLogAfterCheckpointsOnTheThread) {
    for (int i = 0; i < 3 * WalCheckpointer::kCheckpointFrames; ++i)
        ASSERT_TRUE(db.exec("insert into t values(?)", {std::string(3000, 'r')}));
    ASSERT_TRUE(db.close());
    EXPECT_FALSE(std::filesystem::exists(path + "-wal"));
    EXPECT_EQ(rawRows(path, "select count(*) from t"),
              (std::vector<std::vector<std::string>>{
                  {std::to_string(3 * WalCheckpointer::kCheckpointFrames)}}));
}

// Another connection may hold the log's write lock for a moment (a reader
// or the checkpoints' connection finding the header changing under it): a
// write waits for it instead of failing.
TEST_F(SqliteDatabaseWithTable, AWriteWaitsForALockHeldForAMoment) {
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &other), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
    std::thread release([other] {
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        sqlite3_exec(other, "COMMIT", nullptr, nullptr, nullptr);
    });
    EXPECT_TRUE(db.exec("insert into t values(?)", {"kept"})) << db.lastError();
    release.join();
    sqlite3_close(other);
    EXPECT_EQ(pragma(db, "journal_mode"), "wal");
}

TEST(SqliteDatabaseOpen, AFileHeldInRollbackModeOpensWithAFullySyncedJournal) {
    TempFolder folder;
    const auto path = (folder.path() / "held.db").string();
    makeRollbackFile(path);
    // Another program reads it: the log cannot be switched on now.
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &other), SQLITE_OK);
    sqlite3_stmt* reading = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(other, "select a from t", -1, &reading, nullptr), SQLITE_OK);
    ASSERT_EQ(sqlite3_step(reading), SQLITE_ROW);

    SqliteDatabase db;
    ASSERT_TRUE(db.open(path, "", true));
    EXPECT_FALSE(db.usesWriteAheadLog());
    EXPECT_NE(db.journalFallback(), "");
    EXPECT_EQ(pragma(db, "journal_mode"), "delete");
    EXPECT_EQ(pragma(db, "synchronous"), "2");
    sqlite3_finalize(reading);
    sqlite3_close(other);
    EXPECT_TRUE(db.exec("insert into t values(3)"));
    EXPECT_EQ(pragma(db, "journal_mode"), "delete");
}

TEST(SqliteDatabaseOpen, RefusalsLeaveNoConnection) {
    TempFolder folder;
    struct Case {
        const char* name;
        std::filesystem::path path;
        std::string key;
        bool create;
    } cases[] = {
        {"missing file without create", folder.path() / "absent.db", "", false},
        {"missing folder", folder.path() / "no" / "such" / "x.db", "", true},
        {"a key this SQLite cannot honour", folder.path() / "keyed.db", "secret", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SqliteDatabase db;
        EXPECT_FALSE(db.open(c.path.string(), c.key, c.create));
        EXPECT_FALSE(db.isOpen());
        EXPECT_FALSE(std::filesystem::exists(c.path));
    }
}

TEST(SqliteDatabaseOpen, PathIsNativeUtf8NotGbk) {
    TempFolder folder;
    const auto dir = folder.path() / "数据";  // UTF-8 bytes, as Linux names files
    std::filesystem::create_directory(dir);
    SqliteDatabase db;
    ASSERT_TRUE(db.open((dir / "content.db").string(), "", true));
    EXPECT_TRUE(std::filesystem::exists(dir / "content.db"));
}

TEST(SqliteDatabaseOpen, EverythingFailsBeforeOpen) {
    SqliteDatabase db;
    EXPECT_FALSE(db.isOpen());
    EXPECT_FALSE(db.exec("select 1"));
    EXPECT_FALSE(db.exec("select ?", {"x"}));
    EXPECT_FALSE(db.query("select 1").isValid());
    EXPECT_FALSE(db.tableExists("tiaoma"));
    EXPECT_FALSE(db.begin());
    EXPECT_FALSE(db.close());
    EXPECT_EQ(db.lastError(), "");
}

class SqliteDatabaseTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(db.open(path.string(), "", true));
        ASSERT_TRUE(db.exec("create table t(id integer primary key, v text)"));
    }
    TempFolder folder;
    std::filesystem::path path = folder.path() / "t.db";
    SqliteDatabase db;
};

TEST_F(SqliteDatabaseTest, GbkTextIsUtf8InsideTheFileAndGbkOutside) {
    ASSERT_TRUE(db.exec("insert into t(v) values('" + gbk("条码测试ＡＢ·") + "')"));
    ASSERT_TRUE(db.exec("insert into t(v) values(?)", {gbk("条码测试ＡＢ·")}));
    SqliteCursor c = db.query("select v from t where v=?", {gbk("条码测试ＡＢ·")});
    int rows = 0;
    while (c.step()) {
        EXPECT_EQ(c.columnText(0), gbk("条码测试ＡＢ·"));
        ++rows;
    }
    EXPECT_EQ(rows, 2);
    c.finalize();
    auto raw = rawRows(path, "select v from t");
    ASSERT_EQ(raw.size(), 2u);
    for (const auto& r : raw) EXPECT_EQ(r[0], "条码测试ＡＢ·");
}

TEST_F(SqliteDatabaseTest, InvalidQueryGivesInvalidCursorAndSqliteMessage) {
    SqliteCursor bad = db.query("selec v frm t");
    EXPECT_FALSE(bad.isValid());
    EXPECT_FALSE(bad.step());
    EXPECT_EQ(bad.columnText(0), "");
    EXPECT_FALSE(bad.reset());
    EXPECT_EQ(bad.rowCount(), 0);
    EXPECT_EQ(db.lastError(), "near \"selec\": syntax error");

    EXPECT_TRUE(db.exec("insert into t(v) values('a')"));
    EXPECT_EQ(db.lastError(), "");
}

TEST_F(SqliteDatabaseTest, LastErrorNamesTheFailureAndClearsOnSuccess) {
    struct Case {
        const char* name;
        std::function<bool()> run;
        const char* error;  // empty: must succeed with no error
    } cases[] = {
        {"exec of a missing table", [&] { return db.exec("insert into no_table values(1)"); },
         "no such table: no_table"},
        {"successful exec", [&] { return db.exec("insert into t(v) values('x')"); }, ""},
        {"parameters miscounted",
         [&] {
             return db.exec("insert into t(v) values(?)", {"a", "b"});
         },
         "the statement takes 1 parameters, 2 given"},
        {"successful bound exec", [&] { return db.exec("insert into t(v) values(?)", {"b"}); }, ""},
        {"second statement beside parameters",
         [&] { return db.exec("insert into t(v) values(?); drop table t", {"c"}); },
         "a statement with parameters must stand alone"},
        {"constraint", [&] { return db.exec("insert into t(id, v) values(1, 'dup')"); },
         "UNIQUE constraint failed: t.id"},
        {"successful query", [&] { return db.query("select v from t").isValid(); }, ""},
        {"commit without a transaction", [&] { return db.commit(); },
         "cannot commit - no transaction is active"},
        {"begin", [&] { return db.begin(); }, ""},
        {"rollback", [&] { return db.rollback(); }, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.run(), std::string(c.error).empty());
        EXPECT_EQ(db.lastError(), c.error);
    }
    EXPECT_TRUE(db.tableExists("t"));
}

TEST_F(SqliteDatabaseTest, LastErrorAfterSteppingRowsIsEmpty) {
    ASSERT_TRUE(db.exec("insert into t(v) values('a'),('b')"));
    SqliteCursor c = db.query("select v from t order by id");
    ASSERT_TRUE(c.step());
    EXPECT_EQ(db.lastError(), "");
    ASSERT_TRUE(c.step());
    EXPECT_FALSE(c.step());
    EXPECT_EQ(db.lastError(), "");
}

TEST_F(SqliteDatabaseTest, RowCountThenResetReadsFromTheStart) {
    ASSERT_TRUE(db.exec("insert into t(v) values('a'),('b'),('c')"));
    FakeUi ui;
    ui.attach(db);
    SqliteCursor c = db.query("select v from t order by id");
    ASSERT_TRUE(c.step());
    EXPECT_EQ(c.rowCount(), 2);  // from the current position
    EXPECT_GT(ui.eventPasses, 0);
    ASSERT_TRUE(c.reset());
    ASSERT_TRUE(c.step());
    EXPECT_EQ(c.columnText(0), "a");
    EXPECT_EQ(c.columnText(-1), "");
    EXPECT_EQ(c.columnText(5), "");
    EXPECT_EQ(db.lastError(), "");
    EXPECT_TRUE(c.finalize());
    EXPECT_FALSE(c.isValid());
    EXPECT_FALSE(c.step());
    db.setBetweenRows({});
}

TEST_F(SqliteDatabaseTest, CursorsOwnTheirStatementsAndMove) {
    ASSERT_TRUE(db.exec("insert into t(v) values('a'),('b')"));
    SqliteCursor first = db.query("select v from t order by id");
    SqliteCursor second = db.query("select v from t order by id desc");
    ASSERT_TRUE(first.step());
    second.finalize();  // releasing one leaves the other working
    ASSERT_TRUE(first.step());
    EXPECT_EQ(first.columnText(0), "b");

    SqliteCursor moved = std::move(first);
    EXPECT_FALSE(first.isValid());  // NOLINT(bugprone-use-after-move): moved-from state is defined
    EXPECT_TRUE(moved.isValid());
    EXPECT_TRUE(moved.reset());
    moved = db.query("select count(*) from t");
    ASSERT_TRUE(moved.step());
    EXPECT_EQ(moved.columnInt64(0), 2);
    static_assert(!std::is_copy_constructible_v<SqliteCursor>);
    static_assert(!std::is_copy_assignable_v<SqliteCursor>);
    static_assert(std::is_nothrow_move_constructible_v<SqliteCursor>);
}

// What a savepoint leaves behind: dropped unless released, nested ones alone.
TEST_F(SqliteDatabaseTest, ASavepointRollsBackUnlessReleased) {
    auto values = [&] {
        std::string out;
        SqliteCursor c = db.query("select v from t order by id");
        while (c.step()) out += c.columnText(0);
        return out;
    };
    {
        SqliteDatabase::Savepoint kept(db, "outer");
        ASSERT_TRUE(kept.ok());
        ASSERT_TRUE(db.exec("insert into t(v) values('a')"));
        {
            SqliteDatabase::Savepoint dropped(db, "inner");
            ASSERT_TRUE(dropped.ok());
            ASSERT_TRUE(db.exec("insert into t(v) values('b')"));
        }
        ASSERT_TRUE(db.exec("insert into t(v) values('c')"));
        EXPECT_TRUE(kept.release());
    }
    EXPECT_EQ(values(), "ac");
    {
        SqliteDatabase::Savepoint failed(db, "failed");
        ASSERT_TRUE(db.exec("insert into t(v) values('d')"));
        EXPECT_FALSE(db.exec("insert into missing values(1)"));
    }
    EXPECT_NE(db.lastError().find("missing"),
              std::string::npos);  // the rollback keeps the failure's text
    EXPECT_EQ(values(), "ac");
}

TEST_F(SqliteDatabaseTest, CloseFailsWhileACursorHoldsAStatement) {
    SqliteCursor c = db.query("select v from t");
    EXPECT_FALSE(db.close());
    EXPECT_TRUE(db.isOpen());
    c.finalize();
    EXPECT_TRUE(db.close());
    EXPECT_FALSE(db.isOpen());
}

TEST_F(SqliteDatabaseTest, ThreadsShareTheConnection) {
    constexpr int kPerThread = 150;
    auto writer = [&](const char* tag) {
        for (int i = 0; i < kPerThread; ++i) db.exec("insert into t(v) values(?)", {tag});
    };
    std::thread a(writer, "a");
    std::thread b(writer, "b");
    int reads = 0;
    for (int i = 0; i < 200; ++i) {
        SqliteCursor c = db.query("select count(*) from t");
        if (c.step()) ++reads;
    }
    a.join();
    b.join();
    EXPECT_EQ(reads, 200);
    SqliteCursor c = db.query("select count(*) from t");
    ASSERT_TRUE(c.step());
    EXPECT_EQ(c.columnInt64(0), 2 * kPerThread);
}

}  // namespace
}  // namespace korvel::store::testing
