#pragma once
// A trigram index of the stored barcodes, so that a search of three
// characters or more reads a few index pages instead of every record.
//
// The index (korvel_search, SQLite's FTS5 with its trigram tokenizer over
// table tiaoma) holds exactly the records whose id is at most its mark
// (korvel_search_state); the records above the mark, the tail, are searched
// by a scan. Adds never touch the index: a background step moves the mark
// up in batches (SearchIndexer). Changes of records below the mark (a phone's
// "del", its change statements) are seen through SQLite's pre-update hook
// and applied to the index in the same transaction. The index narrows, the
// LIKE decides: results are exactly those of the scan.
#include <cstdint>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string_view>
#include <vector>

#include "store/SqliteDatabase.h"

struct sqlite3_value;

namespace korvel::store {

// True when the LIKE pattern piece `gbkPart` holds three characters in a row
// that are no wildcard ('%', '_'): only then can the index narrow a search.
bool indexCanNarrow(std::string_view gbkPart);

// The mark of a file's index, read on any connection; none when the file has
// no index (an older file, or SQLite without FTS5): search by scan then.
std::optional<int64_t> readSearchMark(SqliteDatabase& db);

class SearchIndex {
public:
    // `db` is the open writer connection; the index watches it from here on.
    explicit SearchIndex(SqliteDatabase& db);
    ~SearchIndex();
    SearchIndex(const SearchIndex&) = delete;
    SearchIndex& operator=(const SearchIndex&) = delete;

    // Creates the index's tables when missing; false when this SQLite has no
    // FTS5 (searches keep their scan, nothing else changes).
    bool ready() const { return ready_; }

    // Compares the marks with the records (their count up to the mark and the
    // largest id): a file changed by another program while the index was not
    // watching is found here, and its index emptied to be built again. True
    // when the index was kept. Reads on a connection of its own.
    bool verify(const std::filesystem::path& file);

    struct Step {
        bool ok = false;
        int64_t added = 0;      // records put in the index by this step
        int64_t remaining = 0;  // records above the mark after it
    };
    // Indexes up to `maxRows` records above the mark, in one transaction.
    Step indexNext(int64_t maxRows);
    // Records above the mark.
    int64_t remaining();

    // Watches the records changed between its construction and apply(): a
    // change of records below the mark reaches the index there. Use inside a
    // savepoint that rolls everything back when apply() fails.
    class Changes {
    public:
        explicit Changes(SearchIndex& index);
        ~Changes();
        Changes(const Changes&) = delete;
        Changes& operator=(const Changes&) = delete;
        bool apply();

    private:
        SearchIndex& index_;
        std::unique_lock<std::recursive_mutex> guard_;  // no other thread's change slips in
    };

    // Empties the index, to be built again from the first record.
    bool reset();

private:
    struct Change {
        int64_t oldId = 0, newId = 0;
        sqlite3_value* oldValue = nullptr;  // set when the old row was indexed
        sqlite3_value* newValue = nullptr;  // set when the new row falls below the mark
    };
    static void onPreUpdate(void* self, struct sqlite3* db, int op, const char* database,
                            const char* table, long long oldKey, long long newKey);
    void clearChanges();
    bool applyChanges();

    SqliteDatabase& db_;
    bool ready_ = false;
    bool watching_ = false;  // inside a Changes scope
    bool dirty_ = false;     // a record below the mark changed unseen: build again
    int64_t mark_ = 0;       // the stored mark, kept here for the hook
    std::vector<Change> changes_;
};

}  // namespace korvel::store
