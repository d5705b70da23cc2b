// Checkpoints on a thread of their own: the log stays short under a stream of
// commits that never pauses, nothing committed is lost, and a clean close
// still leaves the file alone holding everything.
#include <sqlite3.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>

#include "StoreTestSupport.h"
#include "store/WalCheckpointer.h"

namespace korvel::store::testing {
namespace {

constexpr int kCommits = 12000;
// A commit of one row of about a page writes its leaf and, at most, the
// interior pages above it and the table's root.
constexpr int kFramesPerCommit = 4;

sqlite3* openWriter(const std::string& path) {
    sqlite3* db = nullptr;
    EXPECT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
    EXPECT_EQ(sqlite3_exec(db,
                           "PRAGMA journal_mode = WAL; PRAGMA synchronous = NORMAL;"
                           "create table t(a text)",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    // As every connection of the program: the checkpoints' connection may
    // hold the log's write lock for a moment.
    sqlite3_busy_timeout(db, 1000);
    return db;
}

// Frames the log held at its longest: the file keeps the length it reached.
int64_t longestLogFrames(const std::string& path) {
    const auto bytes = static_cast<int64_t>(std::filesystem::file_size(path + "-wal"));
    return (bytes - 32) / (4096 + 24);
}

TEST(WalCheckpointer, AStreamOfCommitsKeepsTheLogShortAndLosesNothing) {
    struct Case {
        const char* name;
        bool threadCanOpen;  // otherwise the writer checkpoints itself
    } cases[] = {{"checkpoints on the thread", true}, {"thread cannot open the file", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder folder;
        const std::string path = (folder.path() / "x.db").string();
        sqlite3* writer = openWriter(path);
        auto checkpointer = std::make_unique<WalCheckpointer>(
            c.threadCanOpen ? path : (folder.path() / "absent" / "x.db").string());
        checkpointer->attach(writer);
        sqlite3_stmt* insert = nullptr;
        ASSERT_EQ(sqlite3_prepare_v2(writer, "insert into t values(?)", -1, &insert, nullptr),
                  SQLITE_OK);
        const std::string row(3000, 'r');  // about a page per commit
        for (int i = 0; i < kCommits; ++i) {
            sqlite3_bind_text(insert, 1, row.data(), static_cast<int>(row.size()), SQLITE_STATIC);
            ASSERT_EQ(sqlite3_step(insert), SQLITE_DONE) << sqlite3_errmsg(writer);
            sqlite3_reset(insert);
        }
        sqlite3_finalize(insert);
        // Without checkpoints that let the log start over it would hold every
        // commit's frames. The writer copies the log at kWriterFrames however
        // the thread was scheduled, so at most one more commit (a row's page
        // and the pages of the tree above it) lies beyond that.
        EXPECT_LE(longestLogFrames(path), WalCheckpointer::kWriterFrames + kFramesPerCommit);
        if (c.threadCanOpen)
            EXPECT_GT(checkpointer->checkpointsDone(), 0);
        else
            EXPECT_EQ(checkpointer->checkpointsDone(), 0);

        checkpointer->detach(writer);
        checkpointer.reset();
        ASSERT_EQ(sqlite3_close(writer), SQLITE_OK);
        EXPECT_FALSE(std::filesystem::exists(path + "-wal"));
        EXPECT_EQ(rawRows(path, "select count(*) from t"),
                  (std::vector<std::vector<std::string>>{{std::to_string(kCommits)}}));
    }
}

// A large commit followed by a pause: the thread copies it all, and the next
// commit starts the log over without the writer copying anything.
TEST(WalCheckpointer, OneLargeCommitIsCopiedByTheThreadAlone) {
    TempFolder folder;
    const std::string path = (folder.path() / "x.db").string();
    sqlite3* writer = openWriter(path);
    WalCheckpointer checkpointer(path);
    checkpointer.attach(writer);
    ASSERT_EQ(sqlite3_exec(writer,
                           "with recursive n(i) as (select 1 union all select i+1 from n where "
                           "i<3000) insert into t select printf('%.3000d', i) from n",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    for (int waited = 0; checkpointer.checkpointsDone() == 0 && waited < 1000; ++waited)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_EQ(checkpointer.checkpointsDone(), 1);
    int logFrames = -1;
    int copied = -1;
    // Checkpointing nothing more reports how much of the log is already copied.
    ASSERT_EQ(
        sqlite3_wal_checkpoint_v2(writer, "main", SQLITE_CHECKPOINT_PASSIVE, &logFrames, &copied),
        SQLITE_OK);
    EXPECT_GE(logFrames, WalCheckpointer::kCheckpointFrames);
    EXPECT_EQ(copied, logFrames);
    checkpointer.detach(writer);
    sqlite3_close(writer);
}

}  // namespace
}  // namespace korvel::store::testing
