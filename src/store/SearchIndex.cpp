#include "store/SearchIndex.h"

// The hook's declarations come only with this switch; the library is built with it
// (Debian's, and the Windows build's amalgamation).
#ifndef SQLITE_ENABLE_PREUPDATE_HOOK
#define SQLITE_ENABLE_PREUPDATE_HOOK
#endif
#include <sqlite3.h>
#include <strings.h>

#include <algorithm>
#include <string>

#include "store/HistoryReader.h"
#include "text/Gbk.h"

namespace korvel::store {
namespace {

// detail=none and columnsize=0 keep only which records hold which trigrams:
// a search needs no more, and the index stays well below the table's size.
constexpr const char* kCreate =
    "CREATE VIRTUAL TABLE IF NOT EXISTS korvel_search USING fts5(tiaoma, content='tiaoma', "
    "content_rowid='id', tokenize='trigram', detail='none', columnsize=0);"
    "CREATE TABLE IF NOT EXISTS korvel_search_mark(name TEXT PRIMARY KEY, value INTEGER NOT "
    "NULL);"
    "INSERT OR IGNORE INTO korvel_search_mark VALUES('indexed',0),('rows',0);";
constexpr int kBarcodeColumn = 4;  // id, Date, time, user, tiaoma, beizhu

bool run(sqlite3* db, const std::string& sql) {
    return sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr) == SQLITE_OK;
}

// The first column of the first row, or `otherwise`.
int64_t scalar(sqlite3* db, const std::string& sql, int64_t otherwise = -1) {
    sqlite3_stmt* st = nullptr;
    int64_t value = otherwise;
    if (sqlite3_prepare_v2(db, sql.c_str(), -1, &st, nullptr) == SQLITE_OK &&
        sqlite3_step(st) == SQLITE_ROW)
        value = sqlite3_column_int64(st, 0);
    sqlite3_finalize(st);
    return value;
}

std::string markOf(const char* name) {
    return std::string("SELECT value FROM korvel_search_mark WHERE name='") + name + "'";
}

std::string setMark(const char* name, int64_t value) {
    return std::string("UPDATE korvel_search_mark SET value=") + std::to_string(value) +
           " WHERE name='" + name + "'";
}

bool utf8Continuation(unsigned char c) { return (c & 0xC0) == 0x80; }

}  // namespace

bool indexCanNarrow(std::string_view gbkPart) {
    const std::string utf8 = text::gbkToUtf8(gbkPart);
    int run = 0;
    for (unsigned char c : utf8) {
        if (c == '%' || c == '_') {
            run = 0;
        } else if (!utf8Continuation(c) && ++run >= 3) {
            return true;
        }
    }
    return false;
}

std::optional<int64_t> readSearchMark(SqliteDatabase& db) {
    if (!db.tableExists("korvel_search_mark") || !db.tableExists("korvel_search"))
        return std::nullopt;
    SqliteCursor cursor = db.query(markOf("indexed"));
    if (!cursor.step()) return std::nullopt;
    return cursor.columnInt64(0);
}

SearchIndex::SearchIndex(SqliteDatabase& db) : db_(db) {
    auto guard = db_.lock();
    sqlite3* h = db_.db_;
    if (!h || !run(h, kCreate)) return;
    mark_ = scalar(h, markOf("indexed"), 0);
    sqlite3_preupdate_hook(h, &SearchIndex::onPreUpdate, this);
    ready_ = true;
}

SearchIndex::~SearchIndex() {
    auto guard = db_.lock();
    if (ready_ && db_.db_) sqlite3_preupdate_hook(db_.db_, nullptr, nullptr);
    clearChanges();
}

void SearchIndex::onPreUpdate(void* self, sqlite3* db, int op, const char* database,
                              const char* table, long long oldKey, long long newKey) {
    auto& index = *static_cast<SearchIndex*>(self);
    if (!database || strcasecmp(database, "main") != 0 || !table ||
        strcasecmp(table, "tiaoma") != 0)
        return;
    const bool oldIndexed = op != SQLITE_INSERT && oldKey <= index.mark_;
    const bool newBelow = op != SQLITE_DELETE && newKey <= index.mark_;
    if (!oldIndexed && !newBelow) return;  // every add: above the mark
    if (!index.watching_) {
        // A change no Changes scope saw: the index can no longer be trusted.
        index.dirty_ = true;
        return;
    }
    Change change;
    sqlite3_value* v = nullptr;
    if (oldIndexed && sqlite3_preupdate_old(db, kBarcodeColumn, &v) == SQLITE_OK) {
        change.oldId = oldKey;
        change.oldValue = sqlite3_value_dup(v);
    }
    if (newBelow && sqlite3_preupdate_new(db, kBarcodeColumn, &v) == SQLITE_OK) {
        change.newId = newKey;
        change.newValue = sqlite3_value_dup(v);
    }
    if ((oldIndexed && !change.oldValue) || (newBelow && !change.newValue)) index.dirty_ = true;
    index.changes_.push_back(change);
}

void SearchIndex::clearChanges() {
    for (Change& c : changes_) {
        sqlite3_value_free(c.oldValue);
        sqlite3_value_free(c.newValue);
    }
    changes_.clear();
}

bool SearchIndex::applyChanges() {
    sqlite3* h = db_.db_;
    sqlite3_stmt* remove = nullptr;
    sqlite3_stmt* add = nullptr;
    bool ok = sqlite3_prepare_v2(h,
                                 "INSERT INTO korvel_search(korvel_search, rowid, tiaoma) "
                                 "VALUES('delete', ?1, ?2)",
                                 -1, &remove, nullptr) == SQLITE_OK &&
              sqlite3_prepare_v2(h, "INSERT INTO korvel_search(rowid, tiaoma) VALUES(?1, ?2)", -1,
                                 &add, nullptr) == SQLITE_OK;
    int64_t rows = 0;
    // In the order SQLite made them: the index must be told the values it holds.
    for (const Change& c : changes_) {
        if (!ok) break;
        if (c.oldValue) {
            sqlite3_bind_int64(remove, 1, c.oldId);
            sqlite3_bind_value(remove, 2, c.oldValue);
            ok = sqlite3_step(remove) == SQLITE_DONE;
            sqlite3_reset(remove);
            --rows;
        }
        if (ok && c.newValue) {
            sqlite3_bind_int64(add, 1, c.newId);
            sqlite3_bind_value(add, 2, c.newValue);
            ok = sqlite3_step(add) == SQLITE_DONE;
            sqlite3_reset(add);
            ++rows;
        }
    }
    sqlite3_finalize(remove);
    sqlite3_finalize(add);
    if (!ok) return false;
    // With the newest records gone, the next add takes an id at or below the
    // mark: the mark comes down to the largest id, so that record is in the tail.
    const int64_t largest = scalar(h, "SELECT coalesce(max(id),0) FROM tiaoma", -1);
    if (largest < 0) return false;
    const int64_t mark = std::min(mark_, largest);
    const int64_t stored = scalar(h, markOf("rows"), -1);
    if (stored < 0 || !run(h, setMark("rows", stored + rows)) || !run(h, setMark("indexed", mark)))
        return false;
    mark_ = mark;
    return true;
}

SearchIndex::Changes::Changes(SearchIndex& index) : index_(index), guard_(index.db_.lock()) {
    index_.clearChanges();
    index_.watching_ = true;
}

SearchIndex::Changes::~Changes() {
    index_.watching_ = false;
    index_.clearChanges();
}

bool SearchIndex::Changes::apply() {
    index_.watching_ = false;
    const bool ok = !index_.ready_ || index_.changes_.empty() || index_.applyChanges();
    index_.clearChanges();
    return ok;
}

SearchIndex::Step SearchIndex::indexNext(int64_t maxRows) {
    Step step;
    auto guard = db_.lock();
    sqlite3* h = db_.db_;
    if (!ready_ || !h) return step;
    if (dirty_) {
        if (!reset()) return step;
    }
    SqliteDatabase::Savepoint unit(db_, "korvel_search_step");
    if (!unit.ok()) return step;
    const std::string above = " FROM tiaoma WHERE id > " + std::to_string(mark_);
    const int64_t upTo = scalar(h, "SELECT coalesce(max(id),-1) FROM (SELECT id" + above +
                                       " ORDER BY id LIMIT " + std::to_string(maxRows) + ")");
    if (upTo < 0) {  // no record above the mark
        step.ok = unit.release();
        return step;
    }
    const std::string range = above + " AND id <= " + std::to_string(upTo);
    const int64_t added = scalar(h, "SELECT count(*)" + range);
    const int64_t rows = scalar(h, markOf("rows"));
    if (added < 0 || rows < 0 ||
        !run(h, "INSERT INTO korvel_search(rowid, tiaoma) SELECT id, tiaoma" + range) ||
        !run(h, setMark("rows", rows + added)) || !run(h, setMark("indexed", upTo)) ||
        !unit.release())
        return step;
    mark_ = upTo;
    step.ok = true;
    step.added = added;
    step.remaining = remaining();
    return step;
}

int64_t SearchIndex::remaining() {
    auto guard = db_.lock();
    if (!ready_ || !db_.db_) return 0;
    if (dirty_) reset();
    return std::max<int64_t>(
        0, scalar(db_.db_, "SELECT count(*) FROM tiaoma WHERE id > " + std::to_string(mark_), 0));
}

bool SearchIndex::reset() {
    auto guard = db_.lock();
    sqlite3* h = db_.db_;
    if (!ready_ || !h) return false;
    SqliteDatabase::Savepoint unit(db_, "korvel_search_reset");
    if (!unit.ok() || !run(h, "INSERT INTO korvel_search(korvel_search) VALUES('delete-all')") ||
        !run(h, setMark("rows", 0)) || !run(h, setMark("indexed", 0)) || !unit.release())
        return false;
    mark_ = 0;
    dirty_ = false;
    return true;
}

bool SearchIndex::verify(const std::filesystem::path& file) {
    SqliteDatabase reader;
    if (!openHistoryReader(reader, file)) return true;  // nothing to compare with
    bool kept = true;
    {
        auto guard = reader.lock();
        sqlite3* h = reader.db_;
        // One snapshot: the marks and the records they describe.
        if (!run(h, "BEGIN")) return true;
        const int64_t mark = scalar(h, markOf("indexed"));
        const int64_t rows = scalar(h, markOf("rows"));
        const int64_t all = scalar(h, "SELECT count(*) FROM tiaoma");
        const int64_t tail = scalar(
            h, "SELECT count(*) FROM tiaoma WHERE id > " + std::to_string(mark < 0 ? 0 : mark));
        const int64_t largest = scalar(h, "SELECT coalesce(max(id),0) FROM tiaoma");
        run(h, "COMMIT");
        if (mark >= 0 && rows >= 0 && all >= 0 && tail >= 0 && largest >= 0)
            kept = rows == all - tail && largest >= mark;
    }
    reader.close();
    if (!kept) reset();
    return kept;
}

}  // namespace korvel::store
