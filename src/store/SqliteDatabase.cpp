#include "store/SqliteDatabase.h"

#include <sqlite3.h>

#include <chrono>
#include <cstring>
#include <filesystem>

#include "store/AsciiText.h"
#include "store/RowChangeAuthorizer.h"
#include "text/Gbk.h"

namespace korvel::store {
namespace {

std::string toUtf8(std::string_view gbk) {
    return isAscii(gbk) ? std::string(gbk) : text::gbkToUtf8(gbk);
}

// Binds every parameter of the cursor's statement as text, in order; a
// count that does not match the statement is refused with `error` set.
bool bindTextParameters(SqliteCursor& cursor, sqlite3_stmt* stmt,
                        const std::vector<std::string>& gbkParams, std::string& error) {
    const int expected = sqlite3_bind_parameter_count(stmt);
    if (static_cast<int>(gbkParams.size()) != expected) {
        error = "the statement takes " + std::to_string(expected) + " parameters, " +
                std::to_string(gbkParams.size()) + " given";
        return false;
    }
    for (size_t i = 0; i < gbkParams.size(); ++i)
        if (!cursor.bindText(static_cast<int>(i) + 1, gbkParams[i])) return false;
    return true;
}

}  // namespace

SqliteDatabase::~SqliteDatabase() {
    dropCachedStatements();
    stopCheckpoints();
    if (db_) sqlite3_close_v2(db_);
}

bool SqliteDatabase::open(const std::string& path, const std::string& key, bool create) {
    auto guard = lock();
    ownError_.clear();
    if (db_) {
        ownError_ = "the database is already open";
        return false;
    }
    if (!key.empty()) {
        ownError_ = "this SQLite build cannot encipher a database";
        return false;
    }
    std::error_code ec;
    // `path` is UTF-8, as SQLite takes it.
    const bool existed =
        std::filesystem::exists(std::filesystem::path(std::u8string(path.begin(), path.end())), ec);

    auto failOpen = [this](sqlite3* handle, int rc) {
        ownError_ = text::utf8ToGbk(handle ? sqlite3_errmsg(handle) : sqlite3_errstr(rc));
        sqlite3_close(handle);
        return false;
    };
    if (create && !existed) {
        sqlite3* handle = nullptr;
        const int rc = sqlite3_open_v2(path.c_str(), &handle,
                                       SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
        if (rc != SQLITE_OK) return failOpen(handle, rc);
        sqlite3_close(handle);
    }
    sqlite3* handle = nullptr;
    // One connection serves several threads: serialized mode.
    const int rc = sqlite3_open_v2(path.c_str(), &handle,
                                   SQLITE_OPEN_READWRITE | SQLITE_OPEN_FULLMUTEX, nullptr);
    if (rc != SQLITE_OK) return failOpen(handle, rc);
    db_ = handle;
    readOnly_ = false;
    // Switching to the log does not wait: a file another program holds keeps
    // its journal at once.
    useCrashSafeJournal();
    sqlite3_busy_timeout(db_, static_cast<int>(kDefaultBusyWait.count()));
    return true;
}

bool SqliteDatabase::openForReading(const std::string& path) {
    auto guard = lock();
    ownError_.clear();
    if (db_) {
        ownError_ = "the database is already open";
        return false;
    }
    sqlite3* handle = nullptr;
    const int rc = sqlite3_open_v2(path.c_str(), &handle,
                                   SQLITE_OPEN_READONLY | SQLITE_OPEN_FULLMUTEX, nullptr);
    if (rc != SQLITE_OK) {
        ownError_ = text::utf8ToGbk(handle ? sqlite3_errmsg(handle) : sqlite3_errstr(rc));
        sqlite3_close(handle);
        return false;
    }
    // The last connection to close folds the log into the file; a reader
    // leaves that to the writer.
    sqlite3_db_config(handle, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
    db_ = handle;
    readOnly_ = true;
    journalFallback_.clear();
    sqlite3_busy_timeout(db_, static_cast<int>(kDefaultBusyWait.count()));
    return true;
}

void SqliteDatabase::setBusyTimeout(std::chrono::milliseconds wait) {
    auto guard = lock();
    if (db_) sqlite3_busy_timeout(db_, static_cast<int>(wait.count()));
}

// A write-ahead log with synchronous NORMAL keeps the file consistent after a
// crash or power loss (at most the last commits are lost) and needs no
// journal file per write. Where the log cannot be had (another program holds
// the file in rollback mode, the folder refuses the log files) the rollback
// journal stays, fully synchronous, and the reason is kept for the caller.
void SqliteDatabase::useCrashSafeJournal() {
    journalFallback_.clear();
    std::string mode;
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(db_, "PRAGMA journal_mode = WAL", -1, &stmt, nullptr) == SQLITE_OK &&
        sqlite3_step(stmt) == SQLITE_ROW) {
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0));
        if (text) mode = text;
    }
    std::string why = currentError();
    sqlite3_finalize(stmt);
    if (mode == "wal") {
        execUtf8("PRAGMA synchronous = NORMAL");
        startCheckpoints();
        return;
    }
    execUtf8("PRAGMA synchronous = FULL");
    if (why.empty())
        why = text::utf8ToGbk("journal mode " + (mode.empty() ? std::string("unknown") : mode));
    journalFallback_ = why;
}

bool SqliteDatabase::usesWriteAheadLog() const {
    auto guard = lock();
    return db_ != nullptr && !readOnly_ && journalFallback_.empty();
}

std::string SqliteDatabase::journalFallback() const {
    auto guard = lock();
    return journalFallback_;
}

bool SqliteDatabase::close() {
    auto guard = lock();
    ownError_.clear();
    if (!db_) return false;
    dropCachedStatements();
    // The checkpoints' connection goes first, so that this close is the last
    // and folds the log into the file.
    stopCheckpoints();
    if (sqlite3_close(db_) != SQLITE_OK) {
        // A cursor still holds a statement; the connection stays usable.
        keepCurrentError();
        if (!readOnly_ && journalFallback_.empty()) startCheckpoints();  // the log is in use
        return false;
    }
    db_ = nullptr;
    return true;
}

void SqliteDatabase::startCheckpoints() {
    // The full name SQLite resolved, so the thread opens the very same file.
    checkpointer_ = std::make_unique<WalCheckpointer>(sqlite3_db_filename(db_, "main"));
    checkpointer_->attach(db_);
}

void SqliteDatabase::stopCheckpoints() {
    if (!checkpointer_) return;
    checkpointer_->detach(db_);
    checkpointer_.reset();
}

bool SqliteDatabase::isOpen() const {
    auto guard = lock();
    return db_ != nullptr;
}

bool SqliteDatabase::execUtf8(const std::string& utf8Sql) {
    if (!db_) return false;
    char* message = nullptr;
    const int rc = sqlite3_exec(db_, utf8Sql.c_str(), nullptr, nullptr, &message);
    const bool ok = rc == SQLITE_OK && message == nullptr;
    sqlite3_free(message);
    return ok;
}

bool SqliteDatabase::exec(std::string_view gbkSql) {
    auto guard = lock();
    ownError_.clear();
    return execUtf8(toUtf8(gbkSql));
}

bool SqliteDatabase::exec(std::string_view gbkSql, const std::vector<std::string>& gbkParams) {
    auto guard = lock();
    ownError_.clear();
    if (!db_) return false;
    const std::string sql = toUtf8(gbkSql);
    sqlite3_stmt* stmt = cachedStatement(sql);
    if (!stmt) return false;
    // Back to a clean state whatever happens below, ready for the next run.
    struct Rewind {
        sqlite3_stmt* stmt;
        ~Rewind() {
            sqlite3_reset(stmt);
            sqlite3_clear_bindings(stmt);
        }
    } rewind{stmt};
    const int expected = sqlite3_bind_parameter_count(stmt);
    if (static_cast<int>(gbkParams.size()) != expected) {
        ownError_ = "the statement takes " + std::to_string(expected) + " parameters, " +
                    std::to_string(gbkParams.size()) + " given";
        return false;
    }
    for (size_t i = 0; i < gbkParams.size(); ++i) {
        const std::string value = toUtf8(gbkParams[i]);
        // A null pointer would bind NULL; an empty value is an empty text.
        if (sqlite3_bind_text(stmt, static_cast<int>(i) + 1, value.c_str(),
                              static_cast<int>(value.size()), SQLITE_TRANSIENT) != SQLITE_OK) {
            keepCurrentError();
            return false;
        }
    }
    for (;;) {
        const int rc = sqlite3_step(stmt);
        if (rc == SQLITE_DONE) return true;
        if (rc != SQLITE_ROW) {
            keepCurrentError();
            return false;
        }
    }
}

// Statements with parameters are the program's own few, run again and again
// (every received barcode is one insert): each is prepared once per connection.
sqlite3_stmt* SqliteDatabase::cachedStatement(const std::string& utf8Sql) {
    auto it = statements_.find(utf8Sql);
    if (it != statements_.end()) return it->second;
    sqlite3_stmt* stmt = nullptr;
    const char* tail = nullptr;
    if (sqlite3_prepare_v3(db_, utf8Sql.c_str(), static_cast<int>(utf8Sql.size()),
                           SQLITE_PREPARE_PERSISTENT, &stmt, &tail) != SQLITE_OK) {
        keepCurrentError();
        return nullptr;
    }
    if (!stmt) {
        ownError_ = "the text holds no statement";
        return nullptr;
    }
    // Parameters belong to one statement; a second one in the text is refused
    // rather than run without them.
    if (tail != nullptr && *tail != '\0') {
        sqlite3_stmt* next = nullptr;
        const int rc = sqlite3_prepare_v2(db_, tail, -1, &next, nullptr);
        if (rc != SQLITE_OK) keepCurrentError();
        sqlite3_finalize(next);
        if (rc != SQLITE_OK || next != nullptr) {
            sqlite3_finalize(stmt);
            if (rc == SQLITE_OK) ownError_ = "a statement with parameters must stand alone";
            return nullptr;
        }
    }
    if (statements_.size() >= kCachedStatements) dropCachedStatements();
    statements_.emplace(utf8Sql, stmt);
    return stmt;
}

void SqliteDatabase::dropCachedStatements() {
    for (auto& [sql, stmt] : statements_) sqlite3_finalize(stmt);
    statements_.clear();
}

SqliteDatabase::Savepoint::Savepoint(SqliteDatabase& db, std::string name)
    : db_(db), lock_(db.lock()), name_(std::move(name)) {
    active_ = db_.db_ != nullptr && db_.execUtf8("SAVEPOINT " + name_);
    if (!active_) db_.keepCurrentError();
}

SqliteDatabase::Savepoint::~Savepoint() {
    if (!active_) return;
    db_.keepCurrentError();  // what went wrong stays readable after the rollback
    db_.execUtf8("ROLLBACK TO " + name_ + "; RELEASE " + name_);
}

bool SqliteDatabase::Savepoint::release() {
    if (!active_) return false;
    if (!db_.execUtf8("RELEASE " + name_)) {
        db_.keepCurrentError();
        return false;  // the destructor rolls back
    }
    active_ = false;
    return true;
}

namespace {
// The row-change rules hold for exactly as long as this lives.
class AuthorizerScope {
public:
    AuthorizerScope(sqlite3* db, RowChangeRules& rules) : db_(db) {
        sqlite3_set_authorizer(db_, authorizeRowChange, &rules);
    }
    ~AuthorizerScope() { sqlite3_set_authorizer(db_, nullptr, nullptr); }
    AuthorizerScope(const AuthorizerScope&) = delete;
    AuthorizerScope& operator=(const AuthorizerScope&) = delete;

private:
    sqlite3* db_;
};
}  // namespace

// A phone's statements get a bounded time: a query that never ends (a
// recursive one, say) would otherwise hold every phone and the window.
class TimeLimit {
public:
    TimeLimit(sqlite3* db, std::chrono::milliseconds limit)
        : db_(db), deadline_(std::chrono::steady_clock::now() + limit) {
        sqlite3_progress_handler(db_, 10000, &TimeLimit::check, this);
    }
    ~TimeLimit() { sqlite3_progress_handler(db_, 0, nullptr, nullptr); }
    TimeLimit(const TimeLimit&) = delete;
    TimeLimit& operator=(const TimeLimit&) = delete;

private:
    static int check(void* self) {
        return std::chrono::steady_clock::now() > static_cast<TimeLimit*>(self)->deadline_ ? 1 : 0;
    }
    sqlite3* db_;
    std::chrono::steady_clock::time_point deadline_;
};

// The longest text or blob a statement may make, for as long as this lives;
// the records' own inserts keep the usual limit.
class LengthLimit {
public:
    LengthLimit(sqlite3* db, int longest)
        : db_(db), before_(sqlite3_limit(db, SQLITE_LIMIT_LENGTH, longest)) {}
    ~LengthLimit() { sqlite3_limit(db_, SQLITE_LIMIT_LENGTH, before_); }
    LengthLimit(const LengthLimit&) = delete;
    LengthLimit& operator=(const LengthLimit&) = delete;

private:
    sqlite3* db_;
    int before_;
};

bool SqliteDatabase::execRowChanges(std::string_view gbkSql, std::string_view table) {
    auto guard = lock();
    ownError_.clear();
    if (!db_) return false;
    const auto started = std::chrono::steady_clock::now();
    if (started < rowChangesResumeAt_) {
        ownError_ = "row changes wait after a long one";
        return false;
    }
    struct RestAfterTimeLimit {
        std::chrono::steady_clock::time_point started;
        std::chrono::steady_clock::time_point& resumeAt;
        ~RestAfterTimeLimit() {
            const auto now = std::chrono::steady_clock::now();
            if (now - started >= kRowChangeTimeLimit) resumeAt = now + kRowChangeTimeLimit;
        }
    } rest{started, rowChangesResumeAt_};
    Savepoint unit(*this, "korvel_row_changes");
    if (!unit.ok()) return false;
    RowChangeRules rules{toUtf8(table), false};
    {
        AuthorizerScope authorizer(db_, rules);
        TimeLimit timeLimit(db_, kRowChangeTimeLimit);
        LengthLimit lengthLimit(db_, kRowChangeLongestValue);
        const std::string sql = toUtf8(gbkSql);
        const char* rest = sql.c_str();
        while (*rest != '\0') {
            sqlite3_stmt* stmt = nullptr;
            const char* tail = nullptr;
            rules.sawTransaction = false;
            if (sqlite3_prepare_v2(db_, rest, -1, &stmt, &tail) != SQLITE_OK) {
                keepCurrentError();
                return false;
            }
            SqliteCursor cursor(stmt, this);
            rest = tail;
            if (!stmt || rules.sawTransaction) continue;  // blank, or BEGIN/COMMIT absorbed
            for (;;) {
                const int rc = sqlite3_step(stmt);
                if (rc == SQLITE_DONE) break;
                if (rc != SQLITE_ROW) {
                    keepCurrentError();
                    return false;
                }
            }
        }
    }
    SqliteCursor largest = query("SELECT max(rowid) FROM \"" + std::string(table) + "\"");
    if (!largest.step() || largest.columnInt64(0) > kLargestRowChangeId) {
        ownError_ = "a row id above the ids the receiver hands out";
        return false;
    }
    largest.finalize();
    return unit.release();
}

// SQLite's message for the connection's last result, or empty when that
// result was not an error (a statement that ran, a row read, the end reached).
std::string SqliteDatabase::currentError() const {
    const int code = sqlite3_errcode(db_);
    if (code == SQLITE_OK || code == SQLITE_ROW || code == SQLITE_DONE) return {};
    const char* message = sqlite3_errmsg(db_);
    if (std::strcmp(message, "not an error") == 0) return {};
    return text::utf8ToGbk(message);
}

void SqliteDatabase::keepCurrentError() {
    if (!db_) return;
    std::string message = currentError();
    if (!message.empty()) ownError_.swap(message);
}

std::string SqliteDatabase::lastError() const {
    auto guard = lock();
    if (!ownError_.empty() || !db_) return ownError_;  // a failed open keeps its reason
    return currentError();
}

bool SqliteDatabase::tableExists(std::string_view name) {
    SqliteCursor cursor =
        query("SELECT COUNT(*) FROM sqlite_master WHERE type='table' AND tbl_name=?",
              {std::string(name)});
    return cursor.step() && cursor.columnInt64(0) > 0;
}

bool SqliteDatabase::begin() { return exec("BEGIN TRANSACTION"); }
bool SqliteDatabase::commit() { return exec("COMMIT TRANSACTION"); }
bool SqliteDatabase::rollback() { return exec("ROLLBACK TRANSACTION"); }

SqliteCursor SqliteDatabase::query(std::string_view gbkSql) {
    auto guard = lock();
    ownError_.clear();
    if (!db_) return {};
    const std::string sql = toUtf8(gbkSql);
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(db_, sql.c_str(), static_cast<int>(sql.size()), &stmt, nullptr) !=
            SQLITE_OK ||
        stmt == nullptr) {
        sqlite3_finalize(stmt);
        return {};
    }
    return SqliteCursor(stmt, this);
}

SqliteCursor SqliteDatabase::query(std::string_view gbkSql,
                                   const std::vector<std::string>& gbkParams) {
    auto guard = lock();
    SqliteCursor cursor = query(gbkSql);
    if (!cursor.isValid()) return cursor;
    if (!bindTextParameters(cursor, cursor.stmt_, gbkParams, ownError_)) return {};
    return cursor;
}

}  // namespace korvel::store
