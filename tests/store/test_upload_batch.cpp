// A phone's upload: the reader of its value lists and the all-or-nothing store.
#include "StoreTestSupport.h"
#include "store/UploadBatch.h"

namespace korvel::store::testing {
namespace {

using Kind = UploadValue::Kind;

TEST(UploadBatchReader, AcceptsLiteralsOfEveryKind) {
    const UploadBatch b = parseUploadBatch(
        " ('20260101', 12 ,-3.5e2,NULL,'it''s (a), b')\t,\t(+0x1F,'','null',Null,.5) ");
    ASSERT_TRUE(b.ok) << b.error;
    ASSERT_EQ(b.rows.size(), 2u);
    const UploadRow& r1 = b.rows[0];
    EXPECT_EQ(r1[0].kind, Kind::Text);
    EXPECT_EQ(r1[0].text, "20260101");
    EXPECT_EQ(r1[1].kind, Kind::Integer);
    EXPECT_EQ(r1[1].text, "12");
    EXPECT_EQ(r1[2].kind, Kind::Real);
    EXPECT_EQ(r1[2].text, "-3.5e2");
    EXPECT_EQ(r1[3].kind, Kind::Null);
    EXPECT_EQ(r1[4].text, "it's (a), b");
    const UploadRow& r2 = b.rows[1];
    EXPECT_EQ(r2[0].kind, Kind::Integer);
    EXPECT_EQ(r2[0].text, "+0x1F");
    EXPECT_EQ(r2[1].kind, Kind::Text);
    EXPECT_EQ(r2[1].text, "");
    EXPECT_EQ(r2[2].text, "null");
    EXPECT_EQ(r2[3].kind, Kind::Null);
    EXPECT_EQ(r2[4].kind, Kind::Real);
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
        "('20260103','10:00:00','dev','" + gbk("条码") + "','it''s')";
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

TEST_F(UploadBatchStoreTest, ProgressIsShownEveryThousandRowsAndAtTheEnd) {
    std::string batch;
    for (int i = 0; i < 2500; ++i) batch += (i ? "," : "") + std::string("('d','t','u','") + std::to_string(i) + "','')";
    ASSERT_TRUE(store.insertUploadBatch(batch, "p"));
    const std::string head = gbk("正在增加记录(") + "p" + gbk(")：");
    EXPECT_EQ(ui.statuses, (std::vector<std::string>{head + "1/2500", head + "1000/2500", head + "2000/2500",
                                                    head + "2500/2500", ""}));
    EXPECT_EQ(store.countRecords(), 2500);
}

TEST_F(UploadBatchStoreTest, LineBreaksAreIgnoredEverywhere) {
    ASSERT_TRUE(store.insertUploadBatch("('2026\r\n0101','t','u','a','')\r\n,\r\n('d','t','u','b','r\n')\r\n", "dev"));
    EXPECT_EQ(rows(), (std::vector<std::vector<std::string>>{{"20260101", "t", "u", "a", ""},
                                                            {"d", "t", "u", "b", "r"}}));
}

TEST_F(UploadBatchStoreTest, NumbersAreStoredAsAnInsertWrittenOutWouldStoreThem) {
    ASSERT_TRUE(store.insertUploadBatch("(20260101,1.50,-7,0x10,99999999999999999999)", "dev"));
    EXPECT_EQ(rows(), (std::vector<std::vector<std::string>>{{"20260101", "1.5", "-7", "16", "1.0e+20"}}));
}

TEST_F(UploadBatchStoreTest, RefusedBatchesStoreNothingAndTellTheUser) {
    const std::string failedText = gbk("添加记录失败。\r\n错误信息：");
    struct Case {
        const char* name;
        std::string batch;
        std::string error;
    } cases[] = {
        {"second of three malformed",
         "('d','t','u','1',''),('d','t','u','2'),('d','t','u','3','')", "record 2 holds 4 values instead of 5"},
        {"smuggled statement", "('a','b','c','d','e');drop table tiaoma;--", "malformed upload batch"},
        {"NULL for a NOT NULL column", "('d','t','u','1',''),('d','t',NULL,'2',''),('d','t','u','3','')",
         "NOT NULL constraint failed: tiaoma.user"},
        {"empty", "", "the batch holds no value list"},
    };
    ASSERT_TRUE(addRecord("dev", "kept"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ui.messages.clear();
        EXPECT_FALSE(store.insertUploadBatch(c.batch, "dev"));
        EXPECT_EQ(barcodes(), std::vector<std::string>{"kept"});
        ASSERT_EQ(ui.messages.size(), 1u);
        EXPECT_EQ(ui.messages[0].title, gbk("系统提示"));
        EXPECT_EQ(ui.messages[0].icon, MessageIcon::Error);
        EXPECT_EQ(ui.messages[0].text.rfind(failedText, 0), 0u) << ui.messages[0].text;
        EXPECT_NE(ui.messages[0].text.find(c.error), std::string::npos) << ui.messages[0].text;
        EXPECT_TRUE(db.tableExists("tiaoma"));
    }
    // A failure in the middle of the rows clears the progress text.
    EXPECT_EQ(ui.statuses.back(), "");
    // The connection is usable and outside any transaction afterwards.
    EXPECT_TRUE(db.begin());
    EXPECT_TRUE(db.commit());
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
    for (int i = 0; i < 250; ++i) batch += (i ? "," : "") + std::string("('d','t','dev','") + std::to_string(i) + "','')";
    ASSERT_TRUE(store.insertUploadBatch(batch, "dev"));
    EXPECT_EQ(store.countRecords(), 251);
    EXPECT_EQ(barcodes()[100], "between");
}

}  // namespace
}  // namespace korvel::store::testing
