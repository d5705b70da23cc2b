#include "store/HistoryStore.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <fstream>
#include <limits>
#include <string_view>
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
    "Create table config(id integer PRIMARY KEY,com_name text unique,com_status text,com_value "
    "text);";
// The day view reads by date. A delete walks the device's records from the
// newest down, reading the barcodes from the index alone: a phone deletes what
// it scanned lately, found at once, and the worst case reads one device's
// part of the index. New records only ever land at the end of their day and
// of their device, so both indexes cost little to keep up; an index on
// (user, tiaoma), which earlier versions made, took random barcodes and made
// every bulk upload three times slower.
constexpr const char* kCreateIndexes =
    "CREATE INDEX IF NOT EXISTS tiaoma_date ON tiaoma(Date);"
    "CREATE INDEX IF NOT EXISTS tiaoma_user_id ON tiaoma(user,id,tiaoma);"
    "DROP INDEX IF EXISTS tiaoma_user_code;";
constexpr const char* kCacheSize = "PRAGMA cache_size = -65536";  // KiB
constexpr const char* kDeleteNewest =
    "delete from tiaoma where id in(select id from tiaoma where user=? and tiaoma in(?,?,?) "
    "order by id desc limit 1)";
constexpr const char* kInsert =
    "insert into tiaoma(Date,time,user,tiaoma,beizhu) values(?,?,?,?,?)";

// Status and event hand-offs cost more than a row; pace them in a batch.
constexpr size_t kRowsPerStatus = 1000;
constexpr size_t kRowsPerEventPass = 100;

std::string withoutLineBreaks(std::string_view s) {
    std::string out;
    out.reserve(s.size());
    std::copy_if(s.begin(), s.end(), std::back_inserter(out),
                 [](char c) { return c != '\r' && c != '\n'; });
    return out;
}

// The power of ten of the first significant digit of an unsigned decimal
// literal: digits [. digits] [e [+-] digits]. Only its sign matters, so a
// huge exponent is capped.
int64_t leadingPowerOfTen(std::string_view t) {
    int64_t integerDigits = 0;
    int64_t firstSignificant = -1;
    int64_t index = 0;
    bool afterPoint = false;
    size_t i = 0;
    for (; i < t.size() && t[i] != 'e' && t[i] != 'E'; ++i) {
        if (t[i] == '.') {
            afterPoint = true;
            continue;
        }
        if (!afterPoint) ++integerDigits;
        if (firstSignificant < 0 && t[i] != '0') firstSignificant = index;
        ++index;
    }
    if (firstSignificant < 0) return 0;
    int64_t exponent = 0;
    bool negativeExponent = false;
    if (i < t.size()) {
        ++i;
        if (i < t.size() && (t[i] == '+' || t[i] == '-')) negativeExponent = t[i++] == '-';
        for (; i < t.size(); ++i)
            exponent = std::min<int64_t>(exponent * 10 + (t[i] - '0'), 1'000'000'000);
    }
    return (negativeExponent ? -exponent : exponent) + integerDigits - 1 - firstSignificant;
}

// The double SQLite makes of a decimal literal: the nearest one, an
// infinity beyond the largest and zero below the smallest.
bool realFromLiteral(std::string_view t, double& value) {
    bool negative = false;
    if (!t.empty() && (t.front() == '+' || t.front() == '-')) {
        negative = t.front() == '-';
        t.remove_prefix(1);
    }
    double d = 0;
    auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), d);
    if (end != t.data() + t.size()) return false;
    // Out of range leaves d untouched; which way it went decides the value.
    if (ec == std::errc::result_out_of_range)
        d = leadingPowerOfTen(t) > 0 ? std::numeric_limits<double>::infinity() : 0.0;
    else if (ec != std::errc())
        return false;
    value = negative ? -d : d;
    return true;
}

// Binds a literal as SQL would have taken it, so column affinity treats the
// value exactly as in an insert written out in full.
bool bindValue(SqliteCursor& insert, int index, const UploadLiteral& value, std::string& buffer) {
    switch (value.kind) {
        case UploadValue::Kind::Text:
            return insert.bindText(index, value.value(buffer));
        case UploadValue::Kind::Null:
            return insert.bindNull(index);
        case UploadValue::Kind::Integer: {
            std::string_view digits = value.text;
            bool negative = false;
            if (!digits.empty() && (digits.front() == '+' || digits.front() == '-')) {
                negative = digits.front() == '-';
                digits.remove_prefix(1);
            }
            const bool hex =
                digits.size() > 2 && digits[0] == '0' && (digits[1] == 'x' || digits[1] == 'X');
            if (hex) digits.remove_prefix(2);
            uint64_t magnitude = 0;
            auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(),
                                             magnitude, hex ? 16 : 10);
            if (ec == std::errc() && end == digits.data() + digits.size()) {
                // A hexadecimal literal is the 64-bit pattern; the reader refused
                // the one whose negation does not fit.
                if (hex)
                    return insert.bindInt64(
                        index, static_cast<int64_t>(negative ? 0 - magnitude : magnitude));
                if (!negative && magnitude <= static_cast<uint64_t>(INT64_MAX))
                    return insert.bindInt64(index, static_cast<int64_t>(magnitude));
                if (negative && magnitude <= static_cast<uint64_t>(INT64_MAX) + 1)
                    return insert.bindInt64(index, static_cast<int64_t>(0 - magnitude));
            }
            if (hex) return false;  // too large for 64 bits
            [[fallthrough]];        // a decimal beyond 64 bits is a real, as in SQL
        }
        case UploadValue::Kind::Real: {
            double d = 0;
            return realFromLiteral(value.text, d) && insert.bindDouble(index, d);
        }
    }
    return false;
}

// The history is the user's alone: folders made for it are the owner's only,
// and so is a new database file (SQLite gives its log and shared-memory files
// the database file's permissions).
void createPrivately(const std::filesystem::path& file) {
    namespace fs = std::filesystem;
    std::error_code ec;
    std::vector<fs::path> missing;
    for (fs::path f = file.parent_path(); !f.empty() && !fs::exists(f, ec); f = f.parent_path()) {
        missing.push_back(f);
        if (f == f.parent_path()) break;
    }
    for (auto it = missing.rbegin(); it != missing.rend(); ++it)
        if (fs::create_directory(*it, ec)) fs::permissions(*it, fs::perms::owner_all, ec);
    if (fs::exists(file, ec)) return;
    std::ofstream(file, std::ios::binary | std::ios::app).close();
    fs::permissions(file, fs::perms::owner_read | fs::perms::owner_write, ec);
}

}  // namespace

HistoryStore::HistoryStore(SqliteDatabase& db, StoreEvents* events) : db_(db), events_(events) {}

HistoryStore::~HistoryStore() = default;

std::filesystem::path HistoryStore::databasePath(const std::filesystem::path& storageFolder) {
    return storageFolder / "data" / "content.db";
}

bool HistoryStore::openOrCreate(const std::filesystem::path& storageFolder) {
    auto guard = db_.lock();
    const std::filesystem::path file = databasePath(storageFolder);
    if (!db_.isOpen()) createPrivately(file);  // open reports a failure
    if (!db_.isOpen() && !db_.open(sqliteFileName(file), std::string(), true)) return false;
    // A larger page cache keeps the indexes of a long history in memory;
    // it changes nothing in the file.
    db_.exec(kCacheSize);
    if (!db_.tableExists("tiaoma")) db_.exec(kCreateTiaoma);
    if (!db_.tableExists("config")) db_.exec(kCreateConfig);
    db_.exec(kCreateIndexes);
    if (!index_) index_ = std::make_unique<SearchIndex>(db_);
    const std::string fallback = db_.journalFallback();
    if (!fallback.empty() && events_) events_->journalFallback(fallback);
    return true;
}

bool HistoryStore::insertRecord(const std::string& date, const std::string& time,
                                const std::string& user, std::string& barcode,
                                const std::string& remark) {
    barcode = removePlaceholder(barcode);
    if (!db_.exec(kInsert, {date, time, user, barcode, remark})) return false;
    if (events_) events_->recordStored(barcode);
    return true;
}

bool HistoryStore::deleteNewestMatching(const std::string& deviceId, const std::string& barcode) {
    auto guard = db_.lock();
    if (!searchIndex())
        return db_.exec(kDeleteNewest, {deviceId, barcode, barcode + texts::interceptSuffix(),
                                        texts::appPrefix() + barcode});
    SqliteDatabase::Savepoint unit(db_, "korvel_delete");
    if (!unit.ok()) return false;
    SearchIndex::Changes changes(*index_);
    return db_.exec(kDeleteNewest, {deviceId, barcode, barcode + texts::interceptSuffix(),
                                    texts::appPrefix() + barcode}) &&
           changes.apply() && unit.release();
}

bool HistoryStore::insertUploadBatch(const std::string& batchText, const std::string& deviceId) {
    // The batch is one transaction on the shared connection: no other thread
    // may run statements inside it. The UI thread itself may, between rows.
    auto guard = db_.lock();
    // Line breaks may stand anywhere, even inside a value; they are dropped
    // once, and the rows are read straight from that text.
    std::string withoutBreaks;
    std::string_view text = batchText;
    if (text.find_first_of("\r\n") != std::string_view::npos) {
        withoutBreaks = withoutLineBreaks(text);
        text = withoutBreaks;
    }
    UploadBatchReader reader(text);
    if (!reader.check()) {
        reportBatchFailure(reader.error());
        return false;
    }
    if (!db_.isOpen()) {
        reportBatchFailure("the database is not open");
        return false;
    }
    const int64_t before = countRecords();
    // All or nothing; a savepoint, so that a batch started while another is
    // between rows nests.
    std::optional<SqliteDatabase::Savepoint> batch(std::in_place, db_, "korvel_upload");
    if (!batch->ok()) {
        reportBatchFailure(db_.lastError());
        return false;
    }
    // Progress is shown only for two records or more; a single record leaves
    // part 1 as it was, even when it fails.
    const size_t n = reader.rowCount();
    const bool showProgress = events_ && n >= 2;
    auto fail = [this, showProgress, &batch](const std::string& error) {
        batch.reset();  // rolled back before anyone hears of the failure
        if (showProgress) events_->batchEnded();
        reportBatchFailure(error);
        return false;
    };
    SqliteCursor insert = db_.query(kInsert);
    if (!insert.isValid()) return fail(db_.lastError());
    UploadLiteralRow row;
    std::string buffer;
    for (size_t i = 1; i <= n; ++i) {
        if (showProgress && (i == 1 || i % kRowsPerStatus == 0 || i == n))
            events_->batchProgress(deviceId, i, n);
        if (!reader.next(row)) return fail(reader.error());
        bool bound = true;
        for (int c = 0; c < 5 && bound; ++c)
            bound = bindValue(insert, c + 1, row[static_cast<size_t>(c)], buffer);
        if (!bound) return fail("record " + std::to_string(i) + ": a number cannot be stored");
        if (!insert.execute()) return fail(db_.lastError());
        if (i % kRowsPerEventPass == 0 || i == n) db_.betweenRows();
    }
    insert.finalize();
    if (!batch->release()) return fail(db_.lastError());
    if (events_) events_->batchEnded();
    return countRecords() > before;
}

void HistoryStore::reportBatchFailure(const std::string& gbkError) {
    if (events_) events_->batchFailed(gbkError);
}

bool HistoryStore::executeChangeStatements(const std::string& gbkSql) {
    auto guard = db_.lock();
    if (!searchIndex()) return db_.execRowChanges(gbkSql, "tiaoma");
    SqliteDatabase::Savepoint unit(db_, "korvel_changes");
    if (!unit.ok()) return false;
    SearchIndex::Changes changes(*index_);
    return db_.execRowChanges(gbkSql, "tiaoma") && changes.apply() && unit.release();
}

std::optional<std::vector<BarcodeRecord>> HistoryStore::selectRecords(const std::string& where,
                                                                      const std::string& value,
                                                                      Order order, int limit) {
    return readRecords("select id,Date,time,user,tiaoma,beizhu from tiaoma where " + where +
                           (order == Order::NewestFirst ? " order by id desc" : " order by id") +
                           " limit " + std::to_string(limit),
                       value);
}

std::optional<std::vector<BarcodeRecord>> HistoryStore::readRecords(const std::string& sql,
                                                                    const std::string& value) {
    SqliteCursor cursor = db_.query(sql, {value});
    if (!cursor.isValid()) return std::nullopt;
    std::vector<BarcodeRecord> records;
    while (cursor.step())
        records.push_back({cursor.columnInt64(0), cursor.columnText(1), cursor.columnText(2),
                           cursor.columnText(3), cursor.columnText(4), cursor.columnText(5)});
    return records;
}

std::optional<std::vector<BarcodeRecord>> HistoryStore::recordsOfDay(const std::string& date,
                                                                     int limit) {
    return selectRecords("Date=?", date, Order::OldestFirst, limit);
}

std::optional<std::vector<BarcodeRecord>> HistoryStore::recordsOfDevice(const std::string& deviceId,
                                                                        int limit) {
    return selectRecords("user=?", deviceId, Order::NewestFirst, limit);
}

std::optional<std::vector<BarcodeRecord>> HistoryStore::recordsContaining(const std::string& part,
                                                                          int limit, Order order) {
    if (indexCanNarrow(part))
        if (auto found = searchThroughIndex(part, limit, order)) return found;
    return selectRecords("tiaoma like '%' || ? || '%'", part, order, limit);
}

// The records up to the mark come from the index, the tail above it from a
// scan; newest first means the tail first. None when the file has no index.
std::optional<std::vector<BarcodeRecord>> HistoryStore::searchThroughIndex(const std::string& part,
                                                                           int limit, Order order) {
    auto guard = db_.lock();
    // The mark and the index are read in one snapshot.
    SqliteDatabase::Savepoint snapshot(db_, "korvel_search_read");
    if (!snapshot.ok()) return std::nullopt;
    const std::optional<int64_t> mark = readSearchMark(db_);
    if (!mark) return std::nullopt;
    const std::string direction = order == Order::NewestFirst ? " desc" : "";
    const std::string tail = "select id,Date,time,user,tiaoma,beizhu from tiaoma where id > " +
                             std::to_string(*mark) +
                             " and tiaoma like '%' || ? || '%' order by id" + direction + " limit ";
    const std::string indexed =
        "select t.id,t.Date,t.time,t.user,t.tiaoma,t.beizhu from korvel_search s cross join "
        "tiaoma t on t.id = s.rowid where s.tiaoma like '%' || ?1 || '%' and t.tiaoma like '%' "
        "|| ?1 || '%' and s.rowid <= " +
        std::to_string(*mark) + " order by s.rowid" + direction + " limit ";
    const std::string& first = order == Order::NewestFirst ? tail : indexed;
    const std::string& second = order == Order::NewestFirst ? indexed : tail;
    std::optional<std::vector<BarcodeRecord>> found =
        readRecords(first + std::to_string(limit), part);
    if (!found) return std::nullopt;
    const int more = limit - static_cast<int>(found->size());
    if (more > 0) {
        std::optional<std::vector<BarcodeRecord>> rest =
            readRecords(second + std::to_string(more), part);
        if (!rest) return std::nullopt;
        found->insert(found->end(), rest->begin(), rest->end());
    }
    snapshot.release();
    return found;
}

std::optional<std::vector<BarcodeRecord>> HistoryStore::recordsWithRemark(const std::string& remark,
                                                                          int limit) {
    return selectRecords("beizhu=?", remark, Order::NewestFirst, limit);
}

int64_t HistoryStore::countRecords() {
    SqliteCursor cursor = db_.query("SELECT COUNT(*) FROM tiaoma");
    if (!cursor.isValid()) return -1;
    if (!cursor.step()) return -1;
    return cursor.columnInt64(0);
}

HistoryStore::WalkEnd HistoryStore::forEachRecord(
    const std::optional<std::string>& day,
    const std::function<bool(const BarcodeRecord&)>& onRecord) {
    // Ordered by id (the day's index holds its rows in id order, so no sort
    // runs); the cursor steps one row at a time.
    SqliteCursor cursor =
        day ? db_.query(
                  "select id,Date,time,user,tiaoma,beizhu from tiaoma where Date=? order by id",
                  {*day})
            : db_.query("select id,Date,time,user,tiaoma,beizhu from tiaoma order by id");
    if (!cursor.isValid()) return WalkEnd::Failed;
    BarcodeRecord record;
    while (cursor.step()) {
        record.id = cursor.columnInt64(0);
        record.date = cursor.columnText(1);
        record.time = cursor.columnText(2);
        record.user = cursor.columnText(3);
        record.tiaoma = cursor.columnText(4);
        record.beizhu = cursor.columnText(5);
        if (!onRecord(record)) return WalkEnd::Stopped;
    }
    return cursor.failed() ? WalkEnd::Failed : WalkEnd::Finished;
}

int64_t HistoryStore::countRecords(const std::optional<std::string>& day) {
    if (!day) return countRecords();
    SqliteCursor cursor = db_.query("select count(*) from tiaoma where Date=?", {*day});
    if (!cursor.step()) return -1;
    return cursor.columnInt64(0);
}

}  // namespace korvel::store
