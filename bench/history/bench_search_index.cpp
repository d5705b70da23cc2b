// Search on a long history, before and after its search index: the newest
// 1,000 records holding a part (the "搜索" button, `korvel history --search`)
// and the oldest 1,000 (live search), by scan and through the index, warm;
// the index's build time and the file's growth.
//
//   bench_search_index [RECORDS] [CACHE_FOLDER]
//
// RECORDS defaults to 10,000,000 (30 phones over three years; EAN-13, Code 128
// with letters, GS1 with group separators and Chinese text). The history
// without index is built once into CACHE_FOLDER (default
// /var/tmp/korvel-bench-search) and copied for each run.
#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "store/HistoryStore.h"
#include "store/SearchIndex.h"
#include "store/SqliteCursor.h"
#include "store/SqliteDatabase.h"
#include "text/Gbk.h"

namespace {

using namespace korvel;
using Clock = std::chrono::steady_clock;
namespace fs = std::filesystem;

double msSince(Clock::time_point t) {
    return std::chrono::duration<double, std::milli>(Clock::now() - t).count();
}

std::string barcodeOf(std::mt19937_64& rng, int64_t i) {
    char buf[64];
    switch (i % 4) {
        case 0:  // EAN-13
            std::snprintf(buf, sizeof buf, "690%010llu",
                          static_cast<unsigned long long>(rng() % 10'000'000'000ULL));
            return buf;
        case 1:  // Code 128 with letters
            std::snprintf(buf, sizeof buf, "SN%c%c-%08llX", 'A' + int(rng() % 26),
                          'A' + int(rng() % 26),
                          static_cast<unsigned long long>(rng() % 0xFFFFFFFF));
            return buf;
        case 2:  // GS1 with a group separator
            std::snprintf(buf, sizeof buf, "(01)0%013llu\x1D(10)L%04d",
                          static_cast<unsigned long long>(rng() % 10'000'000'000'000ULL),
                          int(rng() % 10000));
            return buf;
        default:
            return text::utf8ToGbk("货架" + std::to_string(rng() % 500) + "号条码" +
                                   std::to_string(rng() % 100000));
    }
}

void buildHistory(const fs::path& storage, int64_t records) {
    std::printf("building a history of %lld records in %s ...\n", static_cast<long long>(records),
                storage.c_str());
    const auto started = Clock::now();
    store::SqliteDatabase db;
    store::HistoryStore history(db);
    if (!history.openOrCreate(storage) || !db.begin()) std::abort();
    store::SqliteCursor insert =
        db.query("insert into tiaoma(Date,time,user,tiaoma,beizhu) values(?,?,?,?,'')");
    std::mt19937_64 rng(7);
    const int days = 3 * 365;
    for (int64_t i = 0; i < records; ++i) {
        const int day = static_cast<int>(i * days / records);
        char date[16], time[16];
        std::snprintf(date, sizeof date, "%04d%02d%02d", 2024 + day / 365, 1 + (day % 365) / 31,
                      1 + (day % 365) % 28);
        std::snprintf(time, sizeof time, "%02d:%02d:%02d", int(i / 3600 % 24), int(i / 60 % 60),
                      int(i % 60));
        const std::string device = "phone" + std::to_string(rng() % 30);
        if (!insert.bindText(1, date) || !insert.bindText(2, time) || !insert.bindText(3, device) ||
            !insert.bindText(4, barcodeOf(rng, i)) || !insert.execute())
            std::abort();
        if (i % 1'000'000 == 999'999) {
            db.commit();
            db.begin();
        }
    }
    insert.finalize();
    db.commit();
    db.exec("PRAGMA wal_checkpoint(TRUNCATE)");
    std::printf("built in %.1f s\n", msSince(started) / 1000);
}

int64_t pagesOf(store::SqliteDatabase& db, const char* like) {
    store::SqliteCursor c = db.query(
        std::string("select coalesce(sum(pgsize),0) from dbstat where name like '") + like + "'");
    return c.step() ? c.columnInt64(0) : -1;
}

struct Pattern {
    const char* what;
    std::string part;
};

// The median of five warm runs (one unmeasured first).
double searchMs(store::HistoryStore& store, const std::string& part,
                store::HistoryStore::Order order, size_t& found) {
    std::vector<double> runs;
    for (int i = 0; i < 6; ++i) {
        const auto t = Clock::now();
        const auto records = store.recordsContaining(part, 1000, order);
        if (i > 0) runs.push_back(msSince(t));
        found = records ? records->size() : 0;
    }
    std::sort(runs.begin(), runs.end());
    return runs[runs.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
    const int64_t records = argc > 1 ? std::atoll(argv[1]) : 10'000'000;
    const fs::path cache = argc > 2 ? fs::path(argv[2]) : fs::path("/var/tmp/korvel-bench-search");
    const fs::path cached = cache / std::to_string(records);
    if (!fs::exists(store::HistoryStore::databasePath(cached))) buildHistory(cached, records);
    const fs::path work = cache / "work";
    fs::remove_all(work);
    fs::create_directories(work / "data");
    fs::copy_file(store::HistoryStore::databasePath(cached),
                  store::HistoryStore::databasePath(work));

    store::SqliteDatabase db;
    store::HistoryStore store(db);
    if (!store.openOrCreate(work) || !store.searchIndex()) {
        std::fprintf(stderr, "cannot open the history with its index\n");
        return 1;
    }
    const std::vector<Pattern> patterns = {
        {"rare, 3 characters", "Q-7"},
        {"rare, 8 characters", "69012345"},
        {"common, 3 characters", "690"},
        {"Chinese, 3 characters", text::utf8ToGbk("号条码")},
        {"Chinese, rare", text::utf8ToGbk("货架17号")},
        {"GS1 with its separator", "\x1D(10)L12"},
    };
    using Order = store::HistoryStore::Order;
    std::vector<double> scanNewest, scanOldest;
    std::vector<size_t> scanFound;
    for (const Pattern& p : patterns) {
        size_t n = 0, m = 0;
        scanNewest.push_back(searchMs(store, p.part, Order::NewestFirst, n));
        scanOldest.push_back(searchMs(store, p.part, Order::OldestFirst, m));
        scanFound.push_back(n);
    }

    const int64_t tableBytes = pagesOf(db, "tiaoma");
    const auto built = Clock::now();
    int64_t steps = 0;
    double longestStepMs = 0;
    for (;;) {
        const auto t = Clock::now();
        const store::SearchIndex::Step step = store.searchIndex()->indexNext(20'000);
        longestStepMs = std::max(longestStepMs, msSince(t));
        ++steps;
        if (!step.ok || step.remaining == 0) break;
    }
    const double buildS = msSince(built) / 1000;
    const int64_t indexBytes = pagesOf(db, "korvel_search%");

    std::printf("\n%lld records; table tiaoma %.0f MB; index %.0f MB (%.0f%% of the table)\n",
                static_cast<long long>(records), tableBytes / 1e6, indexBytes / 1e6,
                100.0 * static_cast<double>(indexBytes) / static_cast<double>(tableBytes));
    std::printf("index built in %.1f s, %lld steps of 20,000 records, longest step %.1f ms\n\n",
                buildS, static_cast<long long>(steps), longestStepMs);
    std::printf("%-26s %8s %12s %12s %12s %12s\n", "pattern", "found", "scan newest",
                "index newest", "scan oldest", "index oldest");
    for (size_t i = 0; i < patterns.size(); ++i) {
        size_t n = 0, m = 0;
        const double newest = searchMs(store, patterns[i].part, Order::NewestFirst, n);
        const double oldest = searchMs(store, patterns[i].part, Order::OldestFirst, m);
        std::printf("%-26s %8zu %9.1f ms %9.1f ms %9.1f ms %9.1f ms%s\n", patterns[i].what, n,
                    scanNewest[i], newest, scanOldest[i], oldest,
                    n == scanFound[i] ? "" : "  (found differs!)");
    }
    return 0;
}
