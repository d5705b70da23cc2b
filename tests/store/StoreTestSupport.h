#pragma once
// Shared pieces of the store tests: a temporary folder per test, a fake
// window, GBK literals and a raw SQLite reader that bypasses our layer.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "store/HistoryStore.h"
#include "store/SqliteDatabase.h"
#include "store/StoreEvents.h"
#include "store/StoreTexts.h"
#include "support/TempFolder.h"
#include "text/Gbk.h"

namespace korvel::store::testing {

inline std::string gbk(const char* utf8) { return text::utf8ToGbk(utf8); }

using testsupport::TempFolder;

enum class MessageIcon { Error };

// Records what the store reports: progress as the status text it becomes,
// failures as the box they become, and the passes between rows.
class FakeUi : public StoreEvents {
public:
    struct Message {
        std::string title, text;
        MessageIcon icon;
    };
    std::vector<std::string> statuses;
    std::vector<Message> messages;
    std::vector<std::string> stored;
    std::vector<std::string> notices;
    int eventPasses = 0;
    std::function<void()> onEvents;  // runs between rows, as a re-entrant UI would

    void batchProgress(const std::string& deviceId, size_t done, size_t total) override {
        statuses.push_back(texts::addingRecords() + deviceId + texts::addingSeparator() +
                           std::to_string(done) + "/" + std::to_string(total));
    }
    void batchEnded() override { statuses.push_back(std::string()); }
    void batchFailed(const std::string& reason) override {
        messages.push_back(
            {texts::systemNotice(), texts::batchFailed() + reason, MessageIcon::Error});
    }
    void journalFallback(const std::string& why) override {
        notices.push_back(texts::journalFallback() + why);
    }
    void recordStored(const std::string& barcode) override { stored.push_back(barcode); }
    void betweenRows() {
        ++eventPasses;
        if (onEvents) onEvents();
    }
    void attach(SqliteDatabase& db) {
        db.setBetweenRows([this] { betweenRows(); });
    }
};

// Rows of a query read with the SQLite C API directly: raw UTF-8 bytes, NULL as "<null>".
inline std::vector<std::vector<std::string>> rawRows(const std::filesystem::path& file,
                                                     const std::string& sql) {
    std::vector<std::vector<std::string>> rows;
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(file.string().c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        ADD_FAILURE() << "raw open failed: " << sqlite3_errmsg(db);
        sqlite3_close(db);
        return rows;
    }
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(db, sql.c_str(), -1, &stmt, nullptr) != SQLITE_OK) {
        ADD_FAILURE() << "raw prepare failed: " << sqlite3_errmsg(db);
    } else {
        while (sqlite3_step(stmt) == SQLITE_ROW) {
            std::vector<std::string> row;
            for (int c = 0; c < sqlite3_column_count(stmt); ++c) {
                const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(stmt, c));
                row.push_back(p ? std::string(p, static_cast<size_t>(sqlite3_column_bytes(stmt, c)))
                                : "<null>");
            }
            rows.push_back(std::move(row));
        }
    }
    sqlite3_finalize(stmt);
    sqlite3_close(db);
    return rows;
}

// A store opened in its own temporary storage folder.
class StoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        ui.attach(db);
        ASSERT_TRUE(store.openOrCreate(folder.path()));
    }
    std::filesystem::path file() const { return HistoryStore::databasePath(folder.path()); }

    // tiaoma column values in id order, as GBK through our layer.
    std::vector<std::string> barcodes() {
        std::vector<std::string> out;
        SqliteCursor c = db.query("select tiaoma from tiaoma order by id");
        while (c.step()) out.push_back(c.columnText(0));
        return out;
    }
    bool addRecord(const std::string& user, const std::string& barcode,
                   const std::string& remark = "") {
        std::string code = barcode;
        return store.insertRecord("20260101", "08:00:00", user, code, remark);
    }

    TempFolder folder;
    FakeUi ui;
    SqliteDatabase db;
    HistoryStore store{db, &ui};
};

}  // namespace korvel::store::testing
