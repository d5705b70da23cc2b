#pragma once
// The result of one query: owns one prepared statement, or none when the
// query could not be prepared. Text crosses in GBK; SQLite holds UTF-8.
// A cursor must be released before its database is closed or destroyed.
#include <cstdint>
#include <string>
#include <string_view>

struct sqlite3_stmt;

namespace korvel::store {

class SqliteDatabase;

class SqliteCursor {
public:
    SqliteCursor() = default;  // invalid
    ~SqliteCursor();
    SqliteCursor(SqliteCursor&& other) noexcept;
    SqliteCursor& operator=(SqliteCursor&& other) noexcept;
    SqliteCursor(const SqliteCursor&) = delete;
    SqliteCursor& operator=(const SqliteCursor&) = delete;

    // Rows from the current position to the end. Leaves the cursor past its
    // last row; reset before reading. Lets the UI handle events meanwhile.
    int64_t rowCount();
    bool isValid() const { return stmt_ != nullptr; }
    // Releases the statement; true when it was released (or there was none).
    bool finalize();
    // The column of the current row as GBK; empty without a statement or row.
    std::string columnText(int index) const;
    int64_t columnInt64(int index) const;
    int columnCount() const;
    // True when a row is now available; done and errors give false.
    bool step();
    // True when the last step ended in an error rather than at the last row.
    bool failed() const { return failed_; }
    // Back before the first row; bound values stay.
    bool reset();

    // Values for the statement's parameters, numbered from 1.
    bool bindText(int index, std::string_view gbk);
    bool bindInt64(int index, int64_t value);
    bool bindDouble(int index, double value);
    bool bindNull(int index);
    // Runs a statement that returns no rows to its end and resets it for the
    // next run; true when it completed.
    bool execute();

private:
    friend class SqliteDatabase;
    SqliteCursor(sqlite3_stmt* stmt, SqliteDatabase* db) : stmt_(stmt), db_(db) {}

    sqlite3_stmt* stmt_ = nullptr;
    SqliteDatabase* db_ = nullptr;
    bool failed_ = false;
};

}  // namespace korvel::store
