// A phone's upload: the reader of its value lists and the all-or-nothing store.
#include <iterator>

#include "StoreTestSupport.h"
#include "store/UploadBatch.h"

namespace korvel::store::testing {
namespace {

using Kind = UploadValue::Kind;

TEST(UploadBatchReader, AcceptsLiteralsOfEveryKind) {
    const UploadBatch b = parseUploadBatch(
        " ('20260101', 12 ,-3.5e2,'x','it''s (a), b')\t,\t(+0x1F,NULL,'null','',.5) ,"
        "(Null,0x00000000000000000001,-0xFFFFFFFFFFFFFFFF,'''','''''')");
    ASSERT_TRUE(b.ok) << b.error;
    ASSERT_EQ(b.rows.size(), 3u);
    const UploadRow& r1 = b.rows[0];
    EXPECT_EQ(r1[0].kind, Kind::Text);
    EXPECT_EQ(r1[0].text, "20260101");
    EXPECT_EQ(r1[1].kind, Kind::Integer);
    EXPECT_EQ(r1[1].text, "12");
    EXPECT_EQ(r1[2].kind, Kind::Real);
    EXPECT_EQ(r1[2].text, "-3.5e2");
    EXPECT_EQ(r1[4].text, "it's (a), b");
    const UploadRow& r2 = b.rows[1];
    EXPECT_EQ(r2[0].kind, Kind::Integer);
    EXPECT_EQ(r2[0].text, "+0x1F");
    EXPECT_EQ(r2[1].kind, Kind::Null);
    EXPECT_EQ(r2[2].kind, Kind::Text);
    EXPECT_EQ(r2[2].text, "null");
    EXPECT_EQ(r2[3].kind, Kind::Text);
    EXPECT_EQ(r2[3].text, "");
    EXPECT_EQ(r2[4].kind, Kind::Real);
    const UploadRow& r3 = b.rows[2];
    EXPECT_EQ(r3[0].kind, Kind::Null);
    EXPECT_EQ(r3[1].text, "0x00000000000000000001");  // leading zeros do not count toward 64 bits
    EXPECT_EQ(r3[2].text, "-0xFFFFFFFFFFFFFFFF");
    EXPECT_EQ(r3[3].text, "'");
    EXPECT_EQ(r3[4].text, "''");
}

TEST(UploadBatchReader, YieldsRecordsOneAtATimeAsViewsOfTheText) {
    const std::string text =
        "('d1','t1','u',' a ','it''s'), (NULL,2,'u','b',''),('d3',NULL,'u','c','x''''y')";
    UploadBatchReader reader(text);
    UploadLiteralRow row;
    EXPECT_FALSE(reader.next(row)) << "a record before the text was checked";
    ASSERT_TRUE(reader.check()) << reader.error();
    ASSERT_EQ(reader.rowCount(), 3u);
    const std::vector<std::vector<std::string>> expected = {{"d1", "t1", "u", " a ", "it's"},
                                                            {"<null>", "2", "u", "b", ""},
                                                            {"d3", "<null>", "u", "c", "x''y"}};
    const auto inText = [&](std::string_view v) {
        return v.data() >= text.data() && v.data() + v.size() <= text.data() + text.size();
    };
    std::string buffer;
    for (size_t r = 0; r < expected.size(); ++r) {
        SCOPED_TRACE(r);
        ASSERT_TRUE(reader.next(row)) << reader.error();
        for (size_t c = 0; c < row.size(); ++c) {
            if (row[c].kind == Kind::Null) {
                EXPECT_EQ(expected[r][c], "<null>") << c;
                continue;
            }
            // The record holds no copy: its literals are where they stand in the text.
            EXPECT_TRUE(inText(row[c].text)) << c;
            EXPECT_EQ(row[c].value(buffer), expected[r][c]) << c;
        }
    }
    EXPECT_FALSE(reader.next(row));
}

TEST(UploadBatchReader, ReadsAMillionRecordsOneAfterAnother) {
    const size_t n = 1'000'000;
    std::string text;
    text.reserve(n * 12 + 16);
    for (size_t i = 1; i < n; ++i) text += i > 1 ? ",(1,1,1,1,1)" : "(1,1,1,1,1)";
    text += ",(9,9,'u','last','')";
    UploadBatchReader reader(text);
    ASSERT_TRUE(reader.check()) << reader.error();
    ASSERT_EQ(reader.rowCount(), n);
    UploadLiteralRow row;
    size_t read = 0;
    const char* previous = nullptr;
    while (reader.next(row)) {
        ++read;
        // Each record is read in place, after the one before it.
        ASSERT_TRUE(previous == nullptr || row[0].text.data() > previous) << read;
        previous = row[0].text.data();
    }
    EXPECT_EQ(read, n);
    std::string buffer;
    EXPECT_EQ(row[3].value(buffer), "last");
}

TEST(UploadBatchReader, GbkTextWithQuoteLikeBytesIsOneValue) {
    // "表" ends in 0x5C ('\\') and "码" is followed by '|': bytes that look
    // like ASCII stay inside the value.
    const std::string value = gbk("码表|\\");
    const UploadBatch b = parseUploadBatch("('" + value + "','b','c','d','e')");
    ASSERT_TRUE(b.ok) << b.error;
    EXPECT_EQ(b.rows[0][0].text, value);
}

TEST(UploadBatchReader, RefusesAnythingButListsOfFiveLiterals) {
    struct Case {
        const char* name;
        const char* text;
        const char* error;
    } cases[] = {
        {"empty", "", "the batch holds no value list"},
        {"four values", "('a','b','c','d')", "record 1 holds 4 values instead of 5"},
        {"six values", "('a','b','c','d','e','f')", "record 1 holds 6 values instead of 5"},
        {"second list short", "('a','b','c','d','e'),('a','b'),('a','b','c','d','e')",
         "record 2 holds 2 values instead of 5"},
        {"statement after a list", "('a','b','c','d','e');drop table tiaoma;--", "byte 22"},
        {"expression", "('a','b','c','d',1+1)", "byte 19"},
        {"function call", "('a','b','c','d',char(65))", "byte 18"},
        {"subquery", "('a','b','c','d',(select 1))", "byte 18"},
        {"unterminated text", "('a','b','c','d','e)", "unterminated text starting at byte 18"},
        {"missing comma between lists", "('a','b','c','d','e')('a','b','c','d','e')", "byte 22"},
        {"trailing comma", "('a','b','c','d','e'),", "the end of the text"},
        {"no parentheses", "'a','b','c','d','e'", "byte 1"},
        {"blob", "(x'41','b','c','d','e')", "byte 2"},
        {"identifier", "(a,'b','c','d','e')", "byte 2"},
        {"NULL glued to a word", "(NULLx,'b','c','d','e')", "byte 2"},
        {"number glued to a word", "(12abc,'b','c','d','e')", "byte 2"},
        {"lone sign", "(-,'b','c','d','e')", "byte 2"},
        {"exponent without digits", "(1e,'b','c','d','e')", "byte 2"},
        {"empty value", "('a',,'c','d','e')", "byte 6"},
        {"NULL user", "('a','b',NULL,'d','e')", "record 1: the column user cannot be NULL"},
        {"NULL barcode in the second record", "('a','b','c','d','e'),('a','b','c',null,'e')",
         "record 2: the column tiaoma cannot be NULL"},
        {"NULL remark", "('a','b','c','d',NULL)", "record 1: the column beizhu cannot be NULL"},
        {"hexadecimal beyond 64 bits", "(0x10000000000000000,'b','c','d','e')",
         "hexadecimal number beyond 64 bits at byte 2"},
        {"negated smallest 64-bit hexadecimal", "('a',-0x8000000000000000,'c','d','e')",
         "hexadecimal number beyond 64 bits at byte 6"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const UploadBatch b = parseUploadBatch(c.text);
        EXPECT_FALSE(b.ok);
        EXPECT_TRUE(b.rows.empty());
        EXPECT_NE(b.error.find(c.error), std::string::npos) << b.error;
    }
}

class UploadBatchStoreTest : public StoreTest {
protected:
    std::vector<std::vector<std::string>> rows() {
        return rawRows(file(), "select Date, time, user, tiaoma, beizhu from tiaoma order by id");
    }
};

TEST_F(UploadBatchStoreTest, ThreeRecordsAreStoredWithProgressAndParenthesesKept) {
    const std::string batch =
        "('20260101','08:00:00','dev','A(1)','(x)'),('20260102','09:00:00','dev','B),(2','y'),"
        "('20260103','10:00:00','dev','" +
        gbk("条码") + "','it''s')";
    ASSERT_TRUE(store.insertUploadBatch(batch, "dev"));
    EXPECT_EQ(rows(), (std::vector<std::vector<std::string>>{
                          {"20260101", "08:00:00", "dev", "A(1)", "(x)"},
                          {"20260102", "09:00:00", "dev", "B),(2", "y"},
                          {"20260103", "10:00:00", "dev", "条码", "it's"},
                      }));
    const std::string head = gbk("正在增加记录(") + "dev" + gbk(")：");
    EXPECT_EQ(ui.statuses, (std::vector<std::string>{head + "1/3", head + "3/3", ""}));
    EXPECT_TRUE(ui.messages.empty());
    EXPECT_GT(ui.eventPasses, 0);
}

TEST_F(UploadBatchStoreTest, ASingleRecordLeavesTheProgressTextAlone) {
    struct Case {
        const char* name;
        std::string batch;
        const char* stored;                 // the barcode stored, or nullptr when refused
        std::vector<std::string> statuses;  // what part 1 was told, in order
    } cases[] = {
        // Stored: part 1 is cleared at the end, as after every batch.
        {"plain", "('d','t','dev','one','')", "one", {""}},
        {"a value holding the record separator", "('d','t','dev','a),(b','(x)')", "a),(b", {""}},
        {"split by line breaks", "('d','t','dev','t\r\nwo','')\r\n", "two", {""}},
        // Refused by the database: part 1 keeps what it showed.
        {"refused", "('d','t','dev','three','')", nullptr, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ui.statuses.clear();
        ui.messages.clear();
        const bool refused = c.stored == nullptr;
        if (refused) {
            ASSERT_TRUE(
                db.exec("CREATE TRIGGER stop BEFORE INSERT ON tiaoma "
                        "BEGIN SELECT RAISE(ABORT,'disk went away'); END"));
        }
        std::vector<std::string> expected = barcodes();
        if (!refused) expected.push_back(c.stored);
        EXPECT_EQ(store.insertUploadBatch(c.batch, "dev"), !refused);
        if (refused) {
            ASSERT_TRUE(db.exec("DROP TRIGGER stop"));
        }
        EXPECT_EQ(ui.statuses, c.statuses);
        EXPECT_EQ(ui.messages.empty(), !refused);
        EXPECT_EQ(barcodes(), expected);
    }
}

TEST_F(UploadBatchStoreTest, ProgressIsShownEveryThousandRowsAndAtTheEnd) {
    std::string batch;
    for (int i = 0; i < 2500; ++i)
        batch += (i ? "," : "") + std::string("('d','t','u','") + std::to_string(i) + "','')";
    ASSERT_TRUE(store.insertUploadBatch(batch, "p"));
    const std::string head = gbk("正在增加记录(") + "p" + gbk(")：");
    EXPECT_EQ(ui.statuses, (std::vector<std::string>{head + "1/2500", head + "1000/2500",
                                                     head + "2000/2500", head + "2500/2500", ""}));
    EXPECT_EQ(store.countRecords(), 2500);
}

TEST_F(UploadBatchStoreTest, LineBreaksAreIgnoredEverywhere) {
    ASSERT_TRUE(store.insertUploadBatch(
        "('2026\r\n0101','t','u','a','')\r\n,\r\n('d','t','u','b','r\n')\r\n", "dev"));
    EXPECT_EQ(rows(), (std::vector<std::vector<std::string>>{{"20260101", "t", "u", "a", ""},
                                                             {"d", "t", "u", "b", "r"}}));
}

// What SQLite itself stores for `literal` written out in an insert into a text column.
std::string storedBySqlite(const std::string& literal) {
    sqlite3* db = nullptr;
    std::string out = "<error>";
    if (sqlite3_open(":memory:", &db) == SQLITE_OK &&
        sqlite3_exec(db, "create table t(a text)", nullptr, nullptr, nullptr) == SQLITE_OK &&
        sqlite3_exec(db, ("insert into t values(" + literal + ")").c_str(), nullptr, nullptr,
                     nullptr) == SQLITE_OK) {
        sqlite3_stmt* stmt = nullptr;
        if (sqlite3_prepare_v2(db, "select a from t", -1, &stmt, nullptr) == SQLITE_OK &&
            sqlite3_step(stmt) == SQLITE_ROW)
            out = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0));
        sqlite3_finalize(stmt);
    }
    sqlite3_close(db);
    return out;
}

TEST_F(UploadBatchStoreTest, NumbersAreStoredAsAnInsertWrittenOutWouldStoreThem) {
    struct Case {
        std::string literal;
        std::string stored;
    } cases[] = {
        {"20260101", "20260101"},
        {"1.50", "1.5"},
        {"-7", "-7"},
        {"+3", "3"},
        {".5", "0.5"},
        {"1.", "1.0"},
        {"0x10", "16"},
        {"-0x10", "-16"},
        {"0xFFFFFFFFFFFFFFFF", "-1"},
        {"-0xFFFFFFFFFFFFFFFF", "1"},
        {"0x00000000000000000001", "1"},
        {"99999999999999999999", "1.0e+20"},
        {"-9223372036854775808", "-9223372036854775808"},
        {"9223372036854775808", "9.22337203685478e+18"},
        {"1e999", "Inf"},
        {"-1E+999", "-Inf"},
        {"1" + std::string(400, '0'), "Inf"},
        {"0.0000001e315", "1.0e+308"},
        {"1e-999", "0.0"},
        {"-0.0001e-400", "0.0"},
        {"1e-310", "9.99999999999997e-311"},
    };
    std::string batch;
    for (const Case& c : cases)
        batch += (batch.empty() ? "(" : ",(") + c.literal + ",'t','u','c','r')";
    ASSERT_TRUE(store.insertUploadBatch(batch, "dev"));
    const auto stored = rawRows(file(), "select Date from tiaoma order by id");
    ASSERT_EQ(stored.size(), std::size(cases));
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].literal);
        EXPECT_EQ(cases[i].stored, storedBySqlite(cases[i].literal));  // the table itself is right
        EXPECT_EQ(stored[i][0], cases[i].stored);
    }
}

TEST_F(UploadBatchStoreTest, RefusedBatchesStoreNothingAndTellTheUser) {
    const std::string failedText = gbk("添加记录失败。\r\n错误信息：");
    struct Case {
        const char* name;
        std::string batch;
        std::string error;
    } cases[] = {
        {"second of three malformed", "('d','t','u','1',''),('d','t','u','2'),('d','t','u','3','')",
         "record 2 holds 4 values instead of 5"},
        {"smuggled statement", "('a','b','c','d','e');drop table tiaoma;--",
         "malformed upload batch"},
        {"NULL for a NOT NULL column",
         "('d','t','u','1',''),('d','t',NULL,'2',''),('d','t','u','3','')",
         "record 2: the column user cannot be NULL"},
        {"hexadecimal beyond 64 bits in the last record",
         "('d','t','u','1',''),('d','t','u',0x1FFFFFFFFFFFFFFFF,'')",
         "hexadecimal number beyond 64 bits"},
        {"empty", "", "the batch holds no value list"},
    };
    ASSERT_TRUE(addRecord("dev", "kept"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ui.messages.clear();
        ui.statuses.clear();
        EXPECT_FALSE(store.insertUploadBatch(c.batch, "dev"));
        // Refused before the first row: no progress was ever shown.
        EXPECT_EQ(ui.statuses, std::vector<std::string>{});
        EXPECT_EQ(barcodes(), std::vector<std::string>{"kept"});
        ASSERT_EQ(ui.messages.size(), 1u);
        EXPECT_EQ(ui.messages[0].title, gbk("系统提示"));
        EXPECT_EQ(ui.messages[0].icon, MessageIcon::Error);
        EXPECT_EQ(ui.messages[0].text.rfind(failedText, 0), 0u) << ui.messages[0].text;
        EXPECT_NE(ui.messages[0].text.find(c.error), std::string::npos) << ui.messages[0].text;
        EXPECT_TRUE(db.tableExists("tiaoma"));
    }
}

TEST_F(UploadBatchStoreTest, AFailureAmongTheRowsUndoesThemAndClearsTheProgress) {
    ASSERT_TRUE(addRecord("dev", "kept"));
    // After 100 rows the UI's turn makes every further insert fail; the
    // trigger is made inside the batch and undone with it.
    ui.onEvents = [&] {
        if (ui.eventPasses == 1) {
            EXPECT_TRUE(
                db.exec("CREATE TRIGGER stop BEFORE INSERT ON tiaoma "
                        "BEGIN SELECT RAISE(ABORT,'disk went away'); END"));
        }
    };
    std::string batch;
    for (int i = 0; i < 250; ++i)
        batch += (i ? "," : "") + std::string("('d','t','dev','") + std::to_string(i) + "','')";
    EXPECT_FALSE(store.insertUploadBatch(batch, "dev"));
    EXPECT_EQ(barcodes(), std::vector<std::string>{"kept"});
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].title, gbk("系统提示"));
    EXPECT_EQ(ui.messages[0].text, gbk("添加记录失败。\r\n错误信息：") + "disk went away");
    ASSERT_FALSE(ui.statuses.empty());
    EXPECT_EQ(ui.statuses.back(), "");
    // The connection is usable and outside any transaction afterwards, and
    // the trigger went with the rows.
    EXPECT_TRUE(db.begin());
    EXPECT_TRUE(db.commit());
    ui.onEvents = nullptr;
    EXPECT_TRUE(store.insertUploadBatch("('d','t','dev','after','')", "dev"));
    EXPECT_EQ(barcodes(), (std::vector<std::string>{"kept", "after"}));
}

TEST_F(UploadBatchStoreTest, AnInsertBetweenRowsLandsInsideTheBatch) {
    // The UI handles a phone's packet while the batch lets it process events;
    // the same thread re-enters the store and must not block.
    int reentered = 0;
    ui.onEvents = [&] {
        if (reentered++ == 0) {
            EXPECT_TRUE(addRecord("other", "between"));
        }
    };
    std::string batch;
    for (int i = 0; i < 250; ++i)
        batch += (i ? "," : "") + std::string("('d','t','dev','") + std::to_string(i) + "','')";
    ASSERT_TRUE(store.insertUploadBatch(batch, "dev"));
    EXPECT_EQ(store.countRecords(), 251);
    EXPECT_EQ(barcodes()[100], "between");
}

}  // namespace
}  // namespace korvel::store::testing
