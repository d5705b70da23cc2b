#include "store/SqliteCursor.h"

#include <sqlite3.h>

#include "store/AsciiText.h"
#include "store/SqliteDatabase.h"
#include "text/Gbk.h"

namespace korvel::store {

SqliteCursor::~SqliteCursor() { finalize(); }

SqliteCursor::SqliteCursor(SqliteCursor&& other) noexcept
    : stmt_(other.stmt_), db_(other.db_), failed_(other.failed_) {
    other.stmt_ = nullptr;
    other.db_ = nullptr;
}

SqliteCursor& SqliteCursor::operator=(SqliteCursor&& other) noexcept {
    if (this != &other) {
        finalize();
        stmt_ = other.stmt_;
        db_ = other.db_;
        failed_ = other.failed_;
        other.stmt_ = nullptr;
        other.db_ = nullptr;
    }
    return *this;
}

int64_t SqliteCursor::rowCount() {
    // Serving other work costs more than a row; do it now and then.
    constexpr int64_t kRowsPerPass = 100;
    int64_t rows = 0;
    while (step()) {
        ++rows;
        if (db_ && rows % kRowsPerPass == 0) db_->betweenRows();
    }
    if (db_ && rows % kRowsPerPass != 0) db_->betweenRows();
    return rows;
}

bool SqliteCursor::finalize() {
    if (!stmt_) return true;
    auto guard = db_->lock();
    sqlite3_finalize(stmt_);
    stmt_ = nullptr;
    return true;
}

std::string SqliteCursor::columnText(int index) const {
    if (!stmt_ || index < 0) return {};
    auto guard = db_->lock();
    // Without a current row, or past the last column, SQLite would record a
    // range error on the connection; the answer is simply empty.
    if (index >= sqlite3_data_count(stmt_)) return {};
    const auto* data = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, index));
    const int size = sqlite3_column_bytes(stmt_, index);
    if (!data || size <= 0) return {};
    std::string_view utf8(data, static_cast<size_t>(size));
    return isAscii(utf8) ? std::string(utf8) : text::utf8ToGbk(utf8);
}

int64_t SqliteCursor::columnInt64(int index) const {
    if (!stmt_ || index < 0) return 0;
    auto guard = db_->lock();
    if (index >= sqlite3_data_count(stmt_)) return 0;
    return sqlite3_column_int64(stmt_, index);
}

int SqliteCursor::columnCount() const {
    if (!stmt_) return 0;
    return sqlite3_column_count(stmt_);
}

bool SqliteCursor::step() {
    if (!stmt_) return false;
    auto guard = db_->lock();
    db_->ownError_.clear();
    const int rc = sqlite3_step(stmt_);
    failed_ = rc != SQLITE_ROW && rc != SQLITE_DONE;
    return rc == SQLITE_ROW;
}

bool SqliteCursor::reset() {
    if (!stmt_) return false;
    auto guard = db_->lock();
    db_->ownError_.clear();
    failed_ = false;
    return sqlite3_reset(stmt_) == SQLITE_OK;
}

bool SqliteCursor::bindText(int index, std::string_view gbk) {
    if (!stmt_) return false;
    auto guard = db_->lock();
    db_->ownError_.clear();
    // A null pointer would bind NULL; an empty value is an empty text.
    if (isAscii(gbk))
        return sqlite3_bind_text(stmt_, index, gbk.empty() ? "" : gbk.data(),
                                 static_cast<int>(gbk.size()), SQLITE_TRANSIENT) == SQLITE_OK;
    const std::string utf8 = text::gbkToUtf8(gbk);
    return sqlite3_bind_text(stmt_, index, utf8.data(), static_cast<int>(utf8.size()),
                             SQLITE_TRANSIENT) == SQLITE_OK;
}

bool SqliteCursor::bindInt64(int index, int64_t value) {
    if (!stmt_) return false;
    auto guard = db_->lock();
    db_->ownError_.clear();
    return sqlite3_bind_int64(stmt_, index, value) == SQLITE_OK;
}

bool SqliteCursor::bindDouble(int index, double value) {
    if (!stmt_) return false;
    auto guard = db_->lock();
    db_->ownError_.clear();
    return sqlite3_bind_double(stmt_, index, value) == SQLITE_OK;
}

bool SqliteCursor::bindNull(int index) {
    if (!stmt_) return false;
    auto guard = db_->lock();
    db_->ownError_.clear();
    return sqlite3_bind_null(stmt_, index) == SQLITE_OK;
}

bool SqliteCursor::execute() {
    if (!stmt_) return false;
    auto guard = db_->lock();
    db_->ownError_.clear();
    int rc;
    while ((rc = sqlite3_step(stmt_)) == SQLITE_ROW) {
    }
    if (rc != SQLITE_DONE) {
        // Keep the step's message: the reset below would report it again,
        // but a later success must not hide it from this caller.
        db_->keepCurrentError();
        sqlite3_reset(stmt_);
        return false;
    }
    sqlite3_reset(stmt_);
    return true;
}

}  // namespace korvel::store
