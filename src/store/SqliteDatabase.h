#pragma once
// The one connection to the history database. SQL text, bound values,
// column text and error text are GBK here and UTF-8 inside SQLite; file
// paths are native (UTF-8 bytes), never converted.
//
// The connection is shared by the UI thread and worker threads: every call
// takes the connection's lock, and a caller that needs several calls to run
// without another thread in between (a transaction, an operation followed by
// lastError) holds lock() across them. The lock is recursive, so the thread
// that holds it may call back in.
#include <atomic>
#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "store/SqliteCursor.h"
#include "store/WalCheckpointer.h"

struct sqlite3;
struct sqlite3_stmt;

namespace korvel::store {

// A file name as SQLite takes it on every system: UTF-8.
inline std::string sqliteFileName(const std::filesystem::path& file) {
    const std::u8string utf8 = file.u8string();
    return std::string(utf8.begin(), utf8.end());
}

class SqliteDatabase {
public:
    SqliteDatabase() = default;
    ~SqliteDatabase();
    SqliteDatabase(const SqliteDatabase&) = delete;
    SqliteDatabase& operator=(const SqliteDatabase&) = delete;

    // Opens the file at `path`, creating it first when `create` is set and it
    // is missing. Every file runs with a write-ahead log and synchronous
    // NORMAL, checkpointed on a thread of its own (see WalCheckpointer); where
    // the log cannot be used the open still succeeds, with the rollback
    // journal fully synchronous, and journalFallback() says why.
    // This SQLite cannot encipher, so only the empty key is accepted.
    bool open(const std::string& path, const std::string& key, bool create);
    // Opens the existing file at `path` for reading only: a missing file is an
    // error, never created; the file keeps its journal mode, and no checkpoint
    // runs from this connection, not even at its close. A reader beside a
    // writer goes through openHistoryReader (HistoryReader.h).
    bool openForReading(const std::string& path);
    bool close();
    bool isOpen() const;
    // How long a statement waits for another connection's lock before it fails
    // with "database is locked". Every connection waits kDefaultBusyWait: a
    // reader or the checkpoints' connection takes the log's write lock for a
    // moment when it finds the log's header changing under it, and a phone's
    // add that failed on that moment would be a lost scan.
    static constexpr std::chrono::milliseconds kDefaultBusyWait{1000};
    void setBusyTimeout(std::chrono::milliseconds wait);
    // True while this connection writes through the file's write-ahead log
    // (false for one opened for reading).
    bool usesWriteAheadLog() const;
    // Why the last open kept the rollback journal (GBK); empty when it did not.
    std::string journalFallback() const;

    // Runs every statement of the text; true when all ran without error.
    bool exec(std::string_view gbkSql);
    // Runs one statement with its parameters bound as text, in order.
    bool exec(std::string_view gbkSql, const std::vector<std::string>& gbkParams);

    // Runs the statements of the text as one unit that may only read, and
    // insert, update or delete rows of `table`, with the functions a phone's
    // edits use. BEGIN and COMMIT in the text are absorbed by the unit.
    // Anything else is refused, and so is a unit still running after
    // kRowChangeTimeLimit, one that makes a text or blob longer than
    // kRowChangeLongestValue, or one that leaves a row id above
    // kLargestRowChangeId (SQLite would hand out random ids after it, and
    // "the newest record" would lose its meaning). On any failure nothing of
    // the text stays applied.
    // A phone's real edits of a history of a million records took up to 1.2 s
    // on a busy machine (see bench_link_hostile's "edits").
    static constexpr std::chrono::milliseconds kRowChangeTimeLimit{3000};
    static constexpr int kRowChangeLongestValue = 1 << 20;
    static constexpr long long kLargestRowChangeId = (1LL << 53) - 1;
    // A unit stopped by the time limit makes the units that come within the
    // next kRowChangeTimeLimit fail at once: however many connections send
    // them, no other phone's add waits behind them for much longer than the
    // limit, and a phone's real edits, which end well within it, never wait.
    bool execRowChanges(std::string_view gbkSql, std::string_view table);

    // The last error of this connection as GBK; empty when there was none.
    // Without a connection: why the last open failed, else empty.
    std::string lastError() const;

    bool tableExists(std::string_view name);
    bool begin();
    bool commit();
    bool rollback();

    SqliteCursor query(std::string_view gbkSql);
    SqliteCursor query(std::string_view gbkSql, const std::vector<std::string>& gbkParams);

    // Called now and then during long work on this connection (a long count,
    // the rows of an upload batch), on the thread doing it, so that thread can
    // serve other waiting work. Set before the connection is shared.
    void setBetweenRows(std::function<void()> f) { betweenRows_ = std::move(f); }
    void betweenRows() const {
        if (betweenRows_) betweenRows_();
    }

    // A savepoint that rolls everything after it back when it goes out of scope
    // unless released first. It works alone and inside an open transaction, and
    // nests. It holds the connection's lock while it lives; rolling back keeps
    // lastError() as the failure left it.
    class Savepoint {
    public:
        Savepoint(SqliteDatabase& db, std::string name);
        ~Savepoint();
        Savepoint(const Savepoint&) = delete;
        Savepoint& operator=(const Savepoint&) = delete;
        // False when the savepoint could not be set (nothing to roll back then).
        bool ok() const { return active_; }
        // Keeps the changes; false when SQLite refused (they are rolled back then).
        bool release();

    private:
        SqliteDatabase& db_;
        std::unique_lock<std::recursive_mutex> lock_;
        std::string name_;
        bool active_ = false;
    };

    std::unique_lock<std::recursive_mutex> lock() const {
        return std::unique_lock<std::recursive_mutex>(mutex_);
    }

private:
    friend class SqliteCursor;
    friend class SearchIndex;  // the index needs SQLite's values and hooks as they are

    bool execUtf8(const std::string& utf8Sql);
    void useCrashSafeJournal();
    void startCheckpoints();
    void stopCheckpoints();
    sqlite3_stmt* cachedStatement(const std::string& utf8Sql);
    void dropCachedStatements();
    void keepCurrentError();
    std::string currentError() const;

    mutable std::recursive_mutex mutex_;
    sqlite3* db_ = nullptr;
    // An error the layer itself found, or SQLite's message saved before a
    // rollback would overwrite it (GBK). Cleared by every call.
    std::string ownError_;
    std::chrono::steady_clock::time_point rowChangesResumeAt_{};
    std::string journalFallback_;
    bool readOnly_ = false;  // opened for reading: no log switch, no checkpoints
    std::unique_ptr<WalCheckpointer> checkpointer_;  // while the log is in use
    static constexpr size_t kCachedStatements = 32;
    std::unordered_map<std::string, sqlite3_stmt*> statements_;
    std::function<void()> betweenRows_;
};

}  // namespace korvel::store
