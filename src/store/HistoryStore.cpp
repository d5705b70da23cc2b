#include "store/HistoryStore.h"

#include <algorithm>
#include <charconv>
#include <system_error>

#include "store/BarcodeCleaning.h"
#include "store/StoreTexts.h"
#include "store/UploadBatch.h"

namespace korvel::store {
namespace {

constexpr const char* kCreateTiaoma =
    "Create table tiaoma(id integer PRIMARY KEY,Date text,time text,user text NOT NULL DEFAULT '',"
    "tiaoma text NOT NULL DEFAULT '',beizhu text NOT NULL DEFAULT '');";
constexpr const char* kCreateConfig =
    "Create table config(id integer PRIMARY KEY,com_name text unique,com_status text,com_value text);";
// The day view reads by date; deletes look a device's barcode up.
constexpr const char* kCreateIndexes =
    "CREATE INDEX IF NOT EXISTS tiaoma_date ON tiaoma(Date);"
    "CREATE INDEX IF NOT EXISTS tiaoma_user_code ON tiaoma(user,tiaoma);";
constexpr const char* kCacheSize = "PRAGMA cache_size = -65536";  // KiB
constexpr const char* kInsert = "insert into tiaoma(Date,time,user,tiaoma,beizhu) values(?,?,?,?,?)";

// Status and event hand-offs cost more than a row; pace them in a batch.
constexpr size_t kRowsPerStatus = 1000;
constexpr size_t kRowsPerEventPass = 100;

std::string withoutLineBreaks(const std::string& s) {
    std::string out;
    out.reserve(s.size());
    std::copy_if(s.begin(), s.end(), std::back_inserter(out), [](char c) { return c != '\r' && c != '\n'; });
    return out;
}

// Binds a literal as SQL would have taken it, so column affinity treats the
// value exactly as in an insert written out in full.
bool bindValue(SqliteCursor& insert, int index, const UploadValue& value) {
    switch (value.kind) {
    case UploadValue::Kind::Text:
        return insert.bindText(index, value.text);
    case UploadValue::Kind::Null:
        return insert.bindNull(index);
    case UploadValue::Kind::Integer: {
        std::string_view digits = value.text;
        bool negative = false;
        if (!digits.empty() && (digits.front() == '+' || digits.front() == '-')) {
            negative = digits.front() == '-';
            digits.remove_prefix(1);
        }
        const bool hex = digits.size() > 2 && digits[0] == '0' && (digits[1] == 'x' || digits[1] == 'X');
        if (hex) digits.remove_prefix(2);
        uint64_t magnitude = 0;
        auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), magnitude, hex ? 16 : 10);
        if (ec == std::errc() && end == digits.data() + digits.size()) {
            if (hex) {
                // A hexadecimal literal is the 64-bit pattern.
                const auto v = static_cast<int64_t>(magnitude);
                return insert.bindInt64(index, negative ? -v : v);
            }
            if (!negative && magnitude <= static_cast<uint64_t>(INT64_MAX))
                return insert.bindInt64(index, static_cast<int64_t>(magnitude));
            if (negative && magnitude <= static_cast<uint64_t>(INT64_MAX) + 1)
                return insert.bindInt64(index, static_cast<int64_t>(0 - magnitude));
        }
        if (hex) return false;  // too large for 64 bits
        [[fallthrough]];        // a decimal beyond 64 bits is a real, as in SQL
    }
    case UploadValue::Kind::Real: {
        std::string_view t = value.text;
        if (!t.empty() && t.front() == '+') t.remove_prefix(1);
        double d = 0;
        auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), d);
        if (end != t.data() + t.size()) return false;
        (void)ec;  // out of range gives an infinity or zero, as SQL would
        return insert.bindDouble(index, d);
    }
    }
    return false;
}

}  // namespace

HistoryStore::HistoryStore(SqliteDatabase& db, StoreUi* ui) : db_(db), ui_(ui) {}

std::filesystem::path HistoryStore::databasePath(const std::filesystem::path& storageFolder) {
    return storageFolder / "data" / "content.db";
}

bool HistoryStore::openOrCreate(const std::filesystem::path& storageFolder) {
    auto guard = db_.lock();
    const std::filesystem::path file = databasePath(storageFolder);
    std::error_code ec;
    if (!std::filesystem::is_directory(file.parent_path(), ec))
        std::filesystem::create_directories(file.parent_path(), ec);  // open reports a failure
    if (!db_.isOpen() && !db_.open(file.string(), std::string(), true)) return false;
    // A larger page cache keeps the indexes of a long history in memory;
    // it changes nothing in the file.
    db_.exec(kCacheSize);
    if (!db_.tableExists("tiaoma")) db_.exec(kCreateTiaoma);
    if (!db_.tableExists("config")) db_.exec(kCreateConfig);
    db_.exec(kCreateIndexes);
    return true;
}

bool HistoryStore::insertRecord(const std::string& date, const std::string& time, const std::string& user,
                                std::string& barcode, const std::string& remark) {
    barcode = removePlaceholder(barcode);
    if (!db_.exec(kInsert, {date, time, user, barcode, remark})) return false;
    if (ui_ && ui_->scannedCheckVisible()) ui_->markScanned(barcode);
    return true;
}

bool HistoryStore::deleteNewestMatching(const std::string& deviceId, const std::string& barcode) {
    return db_.exec(
        "delete from tiaoma where id in(select id from tiaoma where user=? and tiaoma in(?,?,?) "
        "order by id desc limit 1)",
        {deviceId, barcode, barcode + texts::interceptSuffix(), texts::appPrefix() + barcode});
}

bool HistoryStore::insertUploadBatch(const std::string& batchText, const std::string& deviceId) {
    // The batch is one transaction on the shared connection: no other thread
    // may run statements inside it. The UI thread itself may, between rows.
    auto guard = db_.lock();
    const UploadBatch batch = parseUploadBatch(withoutLineBreaks(batchText));
    if (!batch.ok) {
        reportBatchFailure(batch.error);
        return false;
    }
    if (!db_.isOpen()) {
        reportBatchFailure("the database is not open");
        return false;
    }
    const int64_t before = countRecords();
    // A savepoint, so that a batch started while another is between rows nests.
    if (!db_.exec("SAVEPOINT korvel_upload")) {
        reportBatchFailure(db_.lastError());
        return false;
    }
    auto fail = [this](const std::string& error) {
        db_.exec("ROLLBACK TO korvel_upload; RELEASE korvel_upload");
        if (ui_) ui_->setStatusPart1(std::string());
        reportBatchFailure(error);
        return false;
    };
    SqliteCursor insert = db_.query(kInsert);
    if (!insert.isValid()) return fail(db_.lastError());
    const size_t n = batch.rows.size();
    const std::string progressHead = texts::addingRecords() + deviceId + texts::addingSeparator();
    std::string total = std::to_string(n);
    total.insert(total.begin(), '/');
    for (size_t i = 1; i <= n; ++i) {
        if (ui_ && (i == 1 || i % kRowsPerStatus == 0 || i == n))
            ui_->setStatusPart1(progressHead + std::to_string(i) + total);
        const UploadRow& row = batch.rows[i - 1];
        bool bound = true;
        for (int c = 0; c < 5 && bound; ++c) bound = bindValue(insert, c + 1, row[static_cast<size_t>(c)]);
        if (!bound) return fail("record " + std::to_string(i) + ": a number cannot be stored");
        if (!insert.execute()) return fail(db_.lastError());
        if (ui_ && (i % kRowsPerEventPass == 0 || i == n)) ui_->processEvents();
    }
    insert.finalize();
    if (!db_.exec("RELEASE korvel_upload")) return fail(db_.lastError());
    if (ui_) ui_->setStatusPart1(std::string());
    return countRecords() > before;
}

void HistoryStore::reportBatchFailure(const std::string& gbkError) {
    if (ui_) ui_->showMessage(texts::systemNotice(), texts::batchFailed() + gbkError, MessageIcon::Error);
}

bool HistoryStore::executeChangeStatements(const std::string& gbkSql) {
    return db_.execRowChanges(gbkSql, "tiaoma");
}

int64_t HistoryStore::countRecords() {
    SqliteCursor cursor = db_.query("SELECT COUNT(*) FROM tiaoma");
    if (!cursor.isValid()) return -1;
    if (!cursor.step()) return -1;
    return cursor.columnInt64(0);
}

}  // namespace korvel::store
