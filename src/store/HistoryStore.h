#pragma once
// The barcode history: table tiaoma in <storage>/data/content.db, and the
// writing operations the program needs. Text is GBK.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "store/BarcodeRecord.h"
#include "store/SearchIndex.h"
#include "store/SqliteDatabase.h"
#include "store/StoreEvents.h"

namespace korvel::store {

class HistoryStore {
public:
    enum class Order { OldestFirst, NewestFirst };

    explicit HistoryStore(SqliteDatabase& db, StoreEvents* events = nullptr);
    ~HistoryStore();

    // <storageFolder>/data/content.db
    static std::filesystem::path databasePath(const std::filesystem::path& storageFolder);

    // Creates the folders, opens (or creates) the file and the tables, and
    // keeps the search index right through every change made here.
    bool openOrCreate(const std::filesystem::path& storageFolder);
    // The search index of the file opened by openOrCreate; none before, or
    // when this SQLite cannot keep one.
    SearchIndex* searchIndex() { return index_ && index_->ready() ? index_.get() : nullptr; }

    // Stores one record; `barcode` comes back without the input placeholder.
    bool insertRecord(const std::string& date, const std::string& time, const std::string& user,
                      std::string& barcode, const std::string& remark);
    bool insertRecord(BarcodeRecord& record) {
        return insertRecord(record.date, record.time, record.user, record.tiaoma, record.beizhu);
    }

    // Deletes the device's newest record holding the barcode, the barcode
    // followed by "||拦截标记", or "来自APP[Korvel]:" followed by the barcode.
    // True when the statement ran, whether or not a record matched.
    bool deleteNewestMatching(const std::string& deviceId, const std::string& barcode);

    // Stores a phone's upload: value lists of five SQL literals, joined by
    // commas. All or nothing; progress and a failure are reported as events. True when
    // records were added.
    bool insertUploadBatch(const std::string& batchText, const std::string& deviceId);

    // Runs a phone's change statements on table tiaoma; anything else is
    // refused and nothing changes. True when they ran.
    bool executeChangeStatements(const std::string& gbkSql);

    // The records of one day ("yyyyMMdd"), oldest first, at most `limit`;
    // none when the query cannot run.
    std::optional<std::vector<BarcodeRecord>> recordsOfDay(const std::string& date, int limit);

    // The device's records, newest first, at most `limit`.
    std::optional<std::vector<BarcodeRecord>> recordsOfDevice(const std::string& deviceId,
                                                              int limit);
    // Records whose barcode contains `part`, at most `limit`. `part` is a LIKE
    // pattern piece: "%" and "_" stay wildcards, A to Z match either case.
    // The search index narrows the records read where it can (SearchIndex.h).
    std::optional<std::vector<BarcodeRecord>> recordsContaining(const std::string& part, int limit,
                                                                Order order);
    // Records with exactly this remark, newest first, at most `limit`.
    std::optional<std::vector<BarcodeRecord>> recordsWithRemark(const std::string& remark,
                                                                int limit);

    // Rows in tiaoma, or -1 when they cannot be counted.
    int64_t countRecords();

    // The records of one day ("yyyyMMdd"), or every record when `day` is empty,
    // handed to `onRecord` one at a time, oldest first: an export of millions of
    // records holds one in memory. A false from `onRecord` stops the walk.
    enum class WalkEnd { Finished, Stopped, Failed };
    WalkEnd forEachRecord(const std::optional<std::string>& day,
                          const std::function<bool(const BarcodeRecord&)>& onRecord);
    // How many records such a walk meets, or -1 when they cannot be counted.
    int64_t countRecords(const std::optional<std::string>& day);

private:
    // Every value is bound, never pasted into the statement; none when the
    // statement cannot run (no database yet, for one).
    std::optional<std::vector<BarcodeRecord>> selectRecords(const std::string& where,
                                                            const std::string& value, Order order,
                                                            int limit);
    std::optional<std::vector<BarcodeRecord>> readRecords(const std::string& sql,
                                                          const std::string& value);
    std::optional<std::vector<BarcodeRecord>> searchThroughIndex(const std::string& part, int limit,
                                                                 Order order);
    void reportBatchFailure(const std::string& gbkError);

    SqliteDatabase& db_;
    StoreEvents* events_;
    std::unique_ptr<SearchIndex> index_;
};

}  // namespace korvel::store
