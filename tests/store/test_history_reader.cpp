// A reader of the history beside the receiver: it reads what was committed and
// leaves every file as it found it.
#include <fstream>
#include <iterator>
#include <map>
#include <optional>

#include "StoreTestSupport.h"
#include "store/HistoryReader.h"

namespace korvel::store::testing {
namespace {

namespace fs = std::filesystem;

// Every file under `folder` with its size and a hash of its bytes.
std::map<std::string, std::string> contents(const fs::path& folder) {
    std::map<std::string, std::string> out;
    std::error_code ec;
    for (const auto& entry : fs::recursive_directory_iterator(folder, ec)) {
        const std::string name = fs::relative(entry.path(), folder).string();
        if (entry.is_directory()) {
            out[name + "/"] = "";
            continue;
        }
        std::ifstream in(entry.path(), std::ios::binary);
        const std::string bytes(std::istreambuf_iterator<char>(in), {});
        out[name] = std::to_string(bytes.size()) + " bytes, hash " +
                    std::to_string(std::hash<std::string>{}(bytes));
    }
    return out;
}

// The files of a database that a reader must not write: the file and its log.
// The shared-memory index beside a log is where readers mark what they read,
// and an empty log holds nothing (a reader of a log-mode file opens one).
std::map<std::string, std::string> databaseFiles(const fs::path& folder) {
    auto all = contents(folder);
    std::erase_if(all, [](const auto& e) {
        return e.first.ends_with("-shm") ||
               (e.first.ends_with("-wal") && e.second.starts_with("0 bytes"));
    });
    return all;
}

// A raw connection, as another program's writer would hold the file.
class RawWriter {
public:
    explicit RawWriter(const fs::path& file) {
        EXPECT_EQ(sqlite3_open(file.string().c_str(), &db_), SQLITE_OK);
    }
    ~RawWriter() { sqlite3_close(db_); }
    bool run(const char* sql) { return sqlite3_exec(db_, sql, nullptr, nullptr, nullptr) == 0; }

private:
    sqlite3* db_ = nullptr;
};

// The table as another program makes it: no config table, no indexes.
constexpr const char* kOldTable =
    "create table tiaoma(id integer primary key,Date text,time text,user text,tiaoma text,"
    "beizhu text);"
    "insert into tiaoma(Date,time,user,tiaoma,beizhu) values"
    "('20260101','08:00:00','a','first',''),('20260101','08:00:01','a','second','');";

TEST(HistoryReader, AMissingFileIsNotCreated) {
    TempFolder storage;
    SqliteDatabase db;
    EXPECT_FALSE(openHistoryReader(db, HistoryStore::databasePath(storage.path())));
    EXPECT_NE(db.lastError(), "");
    fs::create_directories(storage.path() / "data");
    EXPECT_FALSE(openHistoryReader(db, HistoryStore::databasePath(storage.path())));
    EXPECT_FALSE(db.isOpen());
    EXPECT_EQ(contents(storage.path()), (std::map<std::string, std::string>{{"data/", ""}}));
}

// Files in each state a reader can meet; after reading, the file and its log
// hold the same bytes, and the reader could not have written even if asked.
TEST(HistoryReader, LeavesTheFileAndItsLogAsTheyWere) {
    const char* walWriter =
        "pragma journal_mode=wal; pragma wal_autocheckpoint=0;";  // commits stay in the log
    struct Case {
        const char* name;
        std::vector<const char*> writerSql;  // run by a writer
        bool writerStaysOpen;
    } cases[] = {
        {"rollback-journal file of another program", {kOldTable}, false},
        {"the same file held open by its writer", {kOldTable}, true},
        {"a log holding commits not yet in the file", {walWriter, kOldTable}, true},
        {"a log-mode file whose writer has closed", {"pragma journal_mode=wal;", kOldTable}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder storage;
        const fs::path file = HistoryStore::databasePath(storage.path());
        fs::create_directories(file.parent_path());
        std::optional<RawWriter> writer(std::in_place, file);
        for (const char* sql : c.writerSql) ASSERT_TRUE(writer->run(sql));
        if (!c.writerStaysOpen) writer.reset();
        const auto before = databaseFiles(storage.path());

        SqliteDatabase db;
        HistoryStore history(db);
        ASSERT_TRUE(openHistoryReader(db, file)) << db.lastError();
        EXPECT_FALSE(db.usesWriteAheadLog());
        const auto day = history.recordsOfDay("20260101", 10);
        ASSERT_TRUE(day.has_value());
        ASSERT_EQ(day->size(), 2u);
        EXPECT_EQ((*day)[1].tiaoma, "second");
        std::string code = "third";
        EXPECT_FALSE(history.insertRecord("20260101", "08:00:02", "a", code, ""));
        EXPECT_FALSE(db.exec("create index x on tiaoma(tiaoma)"));
        EXPECT_TRUE(db.close());

        EXPECT_EQ(databaseFiles(storage.path()), before);
    }
}

// Live search keeps its connection: what a writer commits later is read.
TEST(HistoryReader, SeesWhatIsCommittedAfterItOpened) {
    TempFolder storage;
    SqliteDatabase writerDb;
    HistoryStore writer(writerDb);
    ASSERT_TRUE(writer.openOrCreate(storage.path()));
    SqliteDatabase db;
    HistoryStore history(db);
    ASSERT_TRUE(openHistoryReader(db, HistoryStore::databasePath(storage.path())));
    EXPECT_EQ(history.countRecords(), 0);
    std::string code = "later";
    ASSERT_TRUE(writer.insertRecord("20260101", "08:00:00", "a", code, ""));
    const auto found = history.recordsContaining("late", 10, HistoryStore::Order::OldestFirst);
    ASSERT_TRUE(found.has_value());
    ASSERT_EQ(found->size(), 1u);
    EXPECT_EQ((*found)[0].tiaoma, "later");
}

}  // namespace
}  // namespace korvel::store::testing
