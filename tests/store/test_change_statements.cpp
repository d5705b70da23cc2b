// A phone's change statements: row changes of tiaoma run, everything else is
// refused and leaves the database as it was.
#include "StoreTestSupport.h"

namespace korvel::store::testing {
namespace {

class ChangeStatementsTest : public StoreTest {
protected:
    void SetUp() override {
        StoreTest::SetUp();
        ASSERT_TRUE(addRecord("dev", "A", "old"));
        ASSERT_TRUE(addRecord("dev", "B", "old"));
    }
    std::vector<std::vector<std::string>> content() {
        return rawRows(file(), "select tiaoma, beizhu from tiaoma order by id");
    }
    std::string synchronous() {
        SqliteCursor c = db.query("PRAGMA synchronous");
        return c.step() ? c.columnText(0) : "<none>";
    }
    const std::vector<std::vector<std::string>> original{{"A", "old"}, {"B", "old"}};
};

TEST_F(ChangeStatementsTest, RowChangesOfTiaomaRun) {
    struct Case {
        const char* name;
        std::string sql;
        std::vector<std::vector<std::string>> after;
    } cases[] = {
        {"update", "update tiaoma set beizhu='new' where tiaoma='A'", {{"A", "new"}, {"B", "old"}}},
        {"several statements with a read",
         "update tiaoma set beizhu='x''y';\n delete from tiaoma where tiaoma='B'; select count(*) "
         "from tiaoma;",
         {{"A", "x'y"}}},
        {"insert with Chinese text",
         "insert into tiaoma(Date,time,user,tiaoma,beizhu) values('d','t','u','" + gbk("码") +
             "','')",
         {{"A", "old"}, {"B", "old"}, {"码", ""}}},
        {"absorbed transaction",
         "BEGIN TRANSACTION; update tiaoma set beizhu='t'; COMMIT;",
         {{"A", "t"}, {"B", "t"}}},
        {"subquery on tiaoma",
         "delete from tiaoma where id=(select max(id) from tiaoma)",
         {{"A", "old"}}},
        {"functions of an edit",
         "update tiaoma set beizhu=upper(trim(' n ')) || length(tiaoma) where tiaoma like 'a%' "
         "and coalesce(beizhu,'') <> 'x'",
         {{"A", "N1"}, {"B", "old"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(db.exec(
            "delete from tiaoma; insert into tiaoma(tiaoma,beizhu) values('A','old'),('B','old')"));
        EXPECT_TRUE(store.executeChangeStatements(c.sql)) << db.lastError();
        EXPECT_EQ(content(), c.after);
        EXPECT_EQ(db.lastError(), "");
    }
}

TEST_F(ChangeStatementsTest, EverythingElseIsRefusedAndUndone) {
    const std::string synchronousBefore = synchronous();
    TempFolder other;
    const std::string attachPath = (other.path() / "x.db").string();
    const char* cases[][2] = {
        {"drop", "DROP TABLE tiaoma"},
        {"attach", nullptr},
        {"pragma", "PRAGMA synchronous = OFF"},
        {"pragma read", "PRAGMA table_info(tiaoma)"},
        {"update then drop", "UPDATE tiaoma SET beizhu='changed'; DROP TABLE tiaoma"},
        {"update then create", "UPDATE tiaoma SET beizhu='changed'; CREATE TABLE evil(a)"},
        {"other table", "UPDATE tiaoma SET beizhu='changed'; delete from config"},
        {"read of another table", "insert into tiaoma(tiaoma) select com_name from config"},
        {"trigger", "create trigger t after insert on tiaoma begin delete from tiaoma; end"},
        {"index", "create index i on tiaoma(beizhu)"},
        {"alter", "alter table tiaoma add column x"},
        {"load_extension", "select load_extension('/tmp/nothing.so')"},
        {"vacuum", "vacuum"},
        {"savepoint", "savepoint s; update tiaoma set beizhu='changed'; release s"},
        {"commit mid-way", "update tiaoma set beizhu='changed'; commit; drop table tiaoma"},
        {"rollback", "update tiaoma set beizhu='changed'; rollback"},
        {"syntax error after an update", "update tiaoma set beizhu='changed'; updat tiaoma"},
        {"temp table", "create temp table x(a)"},
        {"schema table write", "delete from sqlite_master"},
        {"a change after a query that never ends",
         "update tiaoma set beizhu='changed'; "
         "WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x+1 FROM c) SELECT x FROM c"},
        {"a recursive query with an end",
         "WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x+1 FROM c LIMIT 2) "
         "update tiaoma set beizhu='changed' where id in (select x from c)"},
        {"a blob of a huge size", "update tiaoma set beizhu=randomblob(2000000000)"},
        {"large zero blobs", "insert into tiaoma(tiaoma) values(zeroblob(100000000))"},
        {"a function outside an edit's", "update tiaoma set beizhu=quote(tiaoma)"},
        {"the largest id", "insert into tiaoma(id,tiaoma) values(9223372036854775807,'X')"},
        {"an id move past the ids handed out",
         "update tiaoma set id=id+9007199254740992 where tiaoma='B'"},
    };
    for (auto& c : cases) {
        const std::string sql = c[1] ? c[1] : "ATTACH DATABASE '" + attachPath + "' AS x";
        SCOPED_TRACE(c[0]);
        EXPECT_FALSE(store.executeChangeStatements(sql));
        EXPECT_FALSE(db.lastError().empty());
        EXPECT_EQ(content(), original);
        EXPECT_TRUE(db.tableExists("tiaoma"));
        EXPECT_TRUE(db.tableExists("config"));
        EXPECT_FALSE(db.tableExists("evil"));
    }
    EXPECT_FALSE(std::filesystem::exists(attachPath));
    EXPECT_EQ(synchronous(), synchronousBefore);
    // The authorizer is gone afterwards: the program's own statements run.
    EXPECT_TRUE(db.exec("create table if not exists scratch(a); drop table scratch"));
    EXPECT_TRUE(db.begin());
    EXPECT_TRUE(db.rollback());
}

// The bounds hold for the change statements alone: the records' own inserts
// take values of any length before and after them.
TEST_F(ChangeStatementsTest, LengthBoundEndsWithTheChangeStatements) {
    const std::string longText(2 * 1024 * 1024, 'L');
    EXPECT_FALSE(store.executeChangeStatements("update tiaoma set beizhu='" + longText + "'"));
    EXPECT_TRUE(addRecord("dev", longText, ""));
    EXPECT_EQ(content().back(), (std::vector<std::string>{longText, ""}));
}

TEST_F(ChangeStatementsTest, RefusalInsideAnUploadBatchUndoesOnlyTheChange) {
    // A change packet handled between the rows of a batch nests in it.
    bool ran = false;
    ui.onEvents = [&] {
        if (ran) return;
        ran = true;
        EXPECT_FALSE(
            store.executeChangeStatements("update tiaoma set beizhu='c'; drop table tiaoma"));
        EXPECT_TRUE(
            store.executeChangeStatements("update tiaoma set beizhu='ok' where tiaoma='A'"));
    };
    ASSERT_TRUE(store.insertUploadBatch("('d','t','u','C','new')", "dev"));
    EXPECT_TRUE(ran);
    EXPECT_EQ(content(),
              (std::vector<std::vector<std::string>>{{"A", "ok"}, {"B", "old"}, {"C", "new"}}));
}

}  // namespace
}  // namespace korvel::store::testing
