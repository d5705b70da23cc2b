// The search index answers exactly as the scan it replaces: the same records
// in the same order, however far the index has come, after every kind of
// change a phone can make, and after the file was changed behind its back.
#include <atomic>
#include <condition_variable>
#include <mutex>

#include "StoreTestSupport.h"
#include "store/HistoryReader.h"
#include "store/SearchIndex.h"
#include "store/SearchIndexer.h"

namespace korvel::store::testing {
namespace {

using Order = HistoryStore::Order;

// Barcodes whose case, width and wildcard characters LIKE and the trigram
// index treat differently.
const char* const kBarcodes[] = {
    "6901234567892", "ABCdef-001", "abcDEF-002", "Äpfel-123", "äpfel-456", "ＡＢＣ全角",
    "ａｂｃ全角",    "条码甲乙丙", "条码丙丁",   "50%off-x",  "5_0off-y",  "path\\to\\x",
    "abc",           "ab",         "690-690690", "x\"y,z",    "0001234",   "(01)0690123",
};

// Patterns as a user types them; '%' and '_' stay wildcards.
const char* const kPatterns[] = {
    "abc",  "ABC",  "bcd",  "Äpf",  "äpf",  "ÄPF",   "ＡＢＣ", "ａｂｃ", "条码丙",
    "码丙", "690",  "0%of", "5_0",  "%of",  "_0o",   "\\to",   "h\\t",   "a%c",
    "a_c",  "ef-0", "001",  "x\"y", "y,z",  "c",     "ab",     "6",      "Ａ",
    "全角", "%",    "_",    "zzzz", "0690", "(01)0", "%%%",    "a%b%c",  "123",
};

class SearchIndexTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(store.openOrCreate(folder.path()));
        ASSERT_NE(store.searchIndex(), nullptr);
        // Every barcode a few times over, by two phones, so limits and order show.
        for (int round = 0; round < 3; ++round)
            for (const char* b : kBarcodes) add(b, round % 2 ? "p2" : "p1");
    }
    void add(const std::string& utf8, const std::string& device = "p1") {
        std::string code = gbk(utf8.c_str());
        ASSERT_TRUE(store.insertRecord("20260301", "10:00:00", device, code, ""));
    }
    void indexAll() {
        while (index().indexNext(7).remaining > 0) {
        }
    }
    SearchIndex& index() { return *store.searchIndex(); }

    // What the search gave before the index: a scan with LIKE.
    std::vector<int64_t> scanIds(const std::string& gbkPart, int limit, Order order) {
        std::vector<int64_t> ids;
        SqliteCursor c = db.query(std::string("select id from tiaoma where tiaoma like '%' || ? || "
                                              "'%' order by id") +
                                      (order == Order::NewestFirst ? " desc" : "") + " limit " +
                                      std::to_string(limit),
                                  {gbkPart});
        while (c.step()) ids.push_back(c.columnInt64(0));
        return ids;
    }
    static std::vector<int64_t> idsOf(const std::optional<std::vector<BarcodeRecord>>& records) {
        std::vector<int64_t> ids;
        if (records)
            for (const BarcodeRecord& r : *records) ids.push_back(r.id);
        return ids;
    }
    // Every pattern, both orders, a limit that cuts and one that does not.
    void expectSameAsScan(HistoryStore& searched) {
        for (const char* p : kPatterns)
            for (Order order : {Order::NewestFirst, Order::OldestFirst})
                for (int limit : {2, 1000}) {
                    SCOPED_TRACE(std::string(p) +
                                 (order == Order::NewestFirst ? " newest" : " oldest") + " limit " +
                                 std::to_string(limit));
                    const std::string part = gbk(p);
                    const auto found = searched.recordsContaining(part, limit, order);
                    ASSERT_TRUE(found.has_value());
                    EXPECT_EQ(idsOf(found), scanIds(part, limit, order));
                }
    }
    // The index holds exactly what the records hold, once it has come up to the
    // newest (FTS5 compares it with the table).
    void expectIndexIntact() {
        indexAll();
        EXPECT_TRUE(
            db.exec("INSERT INTO korvel_search(korvel_search, rank) VALUES('integrity-check', 1)"))
            << db.lastError();
    }

    TempFolder folder;
    SqliteDatabase db;
    HistoryStore store{db};
};

TEST(SearchIndexPatterns, OnlyThreeLiteralCharactersInARowNarrow) {
    const struct {
        const char* part;
        bool narrows;
    } cases[] = {{"abc", true},       {"ab", false},   {"a%bc", false}, {"a_bcd", true},
                 {"条码丙", true},    {"条码", false}, {"%%%", false},  {"", false},
                 {"ab%cd%ef", false}, {"\\\\\\", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.part);
        EXPECT_EQ(indexCanNarrow(gbk(c.part)), c.narrows);
    }
}

TEST_F(SearchIndexTest, AnswersAsTheScanWithoutWithPartAndWithTheWholeIndex) {
    expectSameAsScan(store);  // nothing indexed: all of it is the tail
    const SearchIndex::Step half = index().indexNext(std::size(kBarcodes) + 5);
    ASSERT_TRUE(half.ok);
    EXPECT_GT(half.remaining, 0);
    expectSameAsScan(store);  // part from the index, part from the tail
    indexAll();
    expectSameAsScan(store);
    add("abc-after-the-mark");  // found the moment it is stored
    expectSameAsScan(store);
    expectIndexIntact();
}

TEST_F(SearchIndexTest, AReaderBesideTheReceiverAnswersTheSame) {
    indexAll();
    add("ABC-in-the-tail");
    SqliteDatabase readerDb;
    ASSERT_TRUE(openHistoryReader(readerDb, HistoryStore::databasePath(folder.path())));
    HistoryStore reader(readerDb);
    expectSameAsScan(reader);
}

// A phone's "del" and its change statements reach records below the mark,
// reuse their ids and move records across it.
TEST_F(SearchIndexTest, EveryKindOfChangeLeavesTheIndexRight) {
    indexAll();
    const struct {
        const char* what;
        std::function<bool()> change;
    } changes[] = {
        {"the newest record deleted, its id taken by the next add",
         [&] {
             const bool ok = store.deleteNewestMatching("p1", gbk("(01)0690123"));
             add("abc-reused-id");
             return ok;
         }},
        {"a barcode changed",
         [&] {
             return store.executeChangeStatements("update tiaoma set tiaoma='zzabczz' where id=1");
         }},
        {"records deleted",
         [&] {
             return store.executeChangeStatements(
                 "delete from tiaoma where tiaoma like '%690%' and id < 20");
         }},
        {"a record inserted with an old id",
         [&] {
             return store.executeChangeStatements(
                 "insert into tiaoma(id,Date,time,user,tiaoma,beizhu) "
                 "values(18,'20260301','10:00:00','p1','old-id-abc','')");
         }},
        {"a record replaced",
         [&] {
             return store.executeChangeStatements(
                 "insert or replace into tiaoma(id,Date,time,user,tiaoma,beizhu) "
                 "values(3,'20260301','10:00:00','p1','replaced-690','')");
         }},
        {"an id moved across the mark",
         [&] {
             return store.executeChangeStatements(
                 "update tiaoma set id=(select max(id)+100 from tiaoma) where id=4");
         }},
        {"an id moved below the mark",
         [&] {
             return store.executeChangeStatements(
                 "update tiaoma set id=15 where id=(select max(id) from tiaoma)");
         }},
        {"a change that fails leaves nothing",
         [&] {
             return !store.executeChangeStatements(
                 "update tiaoma set tiaoma='gone-abc' where id=6; drop table tiaoma");
         }},
    };
    for (const auto& c : changes) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(c.change()) << db.lastError();
        expectSameAsScan(store);
        expectIndexIntact();
        expectSameAsScan(store);
    }
}

TEST_F(SearchIndexTest, AFileChangedBehindItsBackIsIndexedAgain) {
    indexAll();
    const auto file = HistoryStore::databasePath(folder.path());
    EXPECT_TRUE(index().verify(file));
    {
        // Another program (or an older Korvel) deletes records below the mark.
        sqlite3* other = nullptr;
        ASSERT_EQ(sqlite3_open(file.string().c_str(), &other), SQLITE_OK);
        ASSERT_EQ(
            sqlite3_exec(other, "delete from tiaoma where id in (2, 7)", nullptr, nullptr, nullptr),
            SQLITE_OK);
        sqlite3_close(other);
    }
    EXPECT_FALSE(index().verify(file));
    EXPECT_GT(index().remaining(), 0);  // emptied, to be built again
    expectSameAsScan(store);
    indexAll();
    expectSameAsScan(store);
    expectIndexIntact();
}

TEST_F(SearchIndexTest, AChangeNoScopeSawEmptiesTheIndex) {
    indexAll();
    ASSERT_TRUE(db.exec("update tiaoma set tiaoma='unseen-abc' where id=8"));
    EXPECT_GT(index().remaining(), 0);
    indexAll();
    expectSameAsScan(store);
    expectIndexIntact();
}

// The build of an existing history runs on its own thread and says how far it came.
class Progress : public StoreEvents {
public:
    void searchIndexProgress(int percent) override {
        std::lock_guard<std::mutex> lock(mutex);
        seen.push_back(percent);
        if (percent < 0) ended.notify_all();
    }
    std::mutex mutex;
    std::condition_variable ended;
    std::vector<int> seen;
};

TEST_F(SearchIndexTest, AnExistingHistoryIsBuiltInTheBackgroundWithItsProgress) {
    {
        SqliteDatabase::Savepoint many(db, "many");
        for (int i = 0; i < 30000; ++i) add("bulk-" + std::to_string(i));
        ASSERT_TRUE(many.release());
    }
    Progress progress;
    SearchIndexer indexer(index(), HistoryStore::databasePath(folder.path()), &progress);
    indexer.start();
    // Searches while it builds still find everything.
    expectSameAsScan(store);
    {
        std::unique_lock<std::mutex> lock(progress.mutex);
        ASSERT_TRUE(progress.ended.wait_for(lock, std::chrono::minutes(2), [&] {
            return !progress.seen.empty() && progress.seen.back() < 0;
        }));
    }
    indexer.stop();
    EXPECT_EQ(index().remaining(), 0);
    ASSERT_GE(progress.seen.size(), 2u);
    EXPECT_EQ(progress.seen.front(), 0);
    EXPECT_TRUE(std::is_sorted(progress.seen.begin(), progress.seen.end() - 1));
    expectSameAsScan(store);
    expectIndexIntact();
}

}  // namespace
}  // namespace korvel::store::testing
