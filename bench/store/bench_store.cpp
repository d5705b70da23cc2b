// History database speed on a large history: 1,000,000 records over 365 days
// from 20 devices, built once per run in a temporary folder and reopened as
// the program reopens it at start-up.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "store/HistoryStore.h"
#include "store/SqliteDatabase.h"

namespace {

using korvel::store::HistoryStore;
using korvel::store::SqliteCursor;
using korvel::store::SqliteDatabase;

constexpr int kRecords = 1'000'000;
constexpr int kDays = 365;
constexpr int kDevices = 20;

uint64_t mix(uint64_t x) {  // splitmix64: stable pseudo-random barcodes
    x += 0x9E3779B97F4A7C15ull;
    x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ull;
    x = (x ^ (x >> 27)) * 0x94D049BB133111EBull;
    return x ^ (x >> 31);
}

std::string dayText(int day) {
    using namespace std::chrono;
    const year_month_day ymd{sys_days{2025y / January / 1} + days{day}};
    char buf[16];
    std::snprintf(buf, sizeof buf, "%04d%02u%02u", static_cast<int>(ymd.year()),
                  static_cast<unsigned>(ymd.month()), static_cast<unsigned>(ymd.day()));
    return buf;
}

std::string deviceText(int i) { return "a1b2c3d4e5f6" + std::to_string(1000 + i % kDevices); }

std::string barcodeText(uint64_t i) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "69%011llu",
                  static_cast<unsigned long long>(mix(i) % 100000000000ull));
    return buf;
}

std::string timeText(int i) {
    const int perDay = kRecords / kDays + 1;
    const int second = (i % perDay) * 86400 / perDay;
    char buf[16];
    std::snprintf(buf, sizeof buf, "%02d:%02d:%02d", second / 3600, second / 60 % 60, second % 60);
    return buf;
}

class History {
public:
    History() {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "korvel-bench-XXXXXX").string();
        if (!mkdtemp(pattern.data())) std::abort();
        folder_ = pattern;
        build();
        // Reopen: the program finds an existing file at every start but the first.
        if (!store.openOrCreate(folder_)) std::abort();
    }
    ~History() {
        db.close();
        std::error_code ec;
        std::filesystem::remove_all(folder_, ec);
    }
    SqliteDatabase db;
    HistoryStore store{db};

private:
    void build() {
        SqliteDatabase buildDb;
        HistoryStore buildStore(buildDb);
        if (!buildStore.openOrCreate(folder_) || !buildDb.begin()) std::abort();
        SqliteCursor insert =
            buildDb.query("insert into tiaoma(Date,time,user,tiaoma,beizhu) values(?,?,?,?,'')");
        for (int i = 0; i < kRecords; ++i) {
            insert.bindText(1,
                            dayText(static_cast<int>(static_cast<int64_t>(i) * kDays / kRecords)));
            insert.bindText(2, timeText(i));
            insert.bindText(3, deviceText(i));
            insert.bindText(4, barcodeText(static_cast<uint64_t>(i)));
            if (!insert.execute()) std::abort();
        }
        insert.finalize();
        if (!buildDb.commit() || !buildDb.close()) std::abort();
    }
    std::filesystem::path folder_;
};

// Peak resident memory of this process (VmHWM) in MiB, or -1.
double peakRssMiB() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmHWM:", 0) == 0) return std::stod(line.substr(6)) / 1024.0;  // kB
    return -1;
}

// Starts the peak over from the current resident size; false where the
// kernel cannot.
bool resetPeakRss() {
    std::ofstream clear("/proc/self/clear_refs");
    clear << "5";
    clear.flush();
    return static_cast<bool>(clear);
}

// Memory of a 64 MiB upload batch of the smallest records into an empty
// store: the peak resident size before the batch (with its text built) and
// after it. Registered first, so that the large history built for the
// other benchmarks is not yet in the peak.
void BM_UploadBatch64MiBMemory(benchmark::State& state) {
    constexpr size_t kBytes = 64u << 20;
    const std::string row = "(1,1,1,1,1)";
    std::string batch;
    batch.reserve(kBytes);
    batch += row;
    while (batch.size() + 1 + row.size() <= kBytes) batch.append(",").append(row);
    const double rows = static_cast<double>((batch.size() + 1) / (row.size() + 1));
    std::string pattern = (std::filesystem::temp_directory_path() / "korvel-bench-XXXXXX").string();
    if (!mkdtemp(pattern.data())) std::abort();
    const std::filesystem::path folder = pattern;
    double before = 0;
    double after = 0;
    for (auto _ : state) {
        SqliteDatabase db;
        HistoryStore store{db};
        if (!store.openOrCreate(folder)) state.SkipWithError("open");
        state.counters["peak_reset"] = resetPeakRss() ? 1 : 0;
        before = peakRssMiB();
        if (!store.insertUploadBatch(batch, "dev")) state.SkipWithError("batch");
        after = peakRssMiB();
        db.close();
    }
    std::error_code ec;
    std::filesystem::remove_all(folder, ec);
    state.counters["rows"] = rows;
    state.counters["peak_rss_before_MiB"] = before;
    state.counters["peak_rss_after_MiB"] = after;
}
BENCHMARK(BM_UploadBatch64MiBMemory)->Unit(benchmark::kMillisecond)->Iterations(1);

History& history() {
    static History h;
    return h;
}

void BM_InsertRecord(benchmark::State& state) {
    History& h = history();
    int64_t n = 0;
    for (auto _ : state) {
        std::string code = barcodeText(static_cast<uint64_t>(kRecords + n++));
        if (!h.store.insertRecord("20251231", "12:00:00", deviceText(3), code, ""))
            state.SkipWithError("insert");
    }
}
BENCHMARK(BM_InsertRecord)
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

// Reads every column of every row, as the history view fills its box.
int64_t readAll(SqliteCursor& c) {
    int64_t bytes = 0;
    while (c.step())
        for (int col = 0; col < 6; ++col) bytes += static_cast<int64_t>(c.columnText(col).size());
    return bytes;
}

void BM_DayQuery(benchmark::State& state) {
    History& h = history();
    int day = 0;
    for (auto _ : state) {
        SqliteCursor c =
            h.db.query("select id,Date,time,user,tiaoma,beizhu from tiaoma where Date='" +
                       dayText(day++ % kDays) + "' limit 1000");
        benchmark::DoNotOptimize(readAll(c));
    }
}
BENCHMARK(BM_DayQuery)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

// arg 0: a part found in many barcodes; arg 1: a part found in none, so the
// whole table is searched.
void BM_Search(benchmark::State& state) {
    History& h = history();
    const std::string part = state.range(0) == 0 ? "1234" : "x9q";
    for (auto _ : state) {
        SqliteCursor c =
            h.db.query("select id,Date,time,user,tiaoma,beizhu from tiaoma where tiaoma like '%" +
                       part + "%' order by id desc limit 1000");
        benchmark::DoNotOptimize(readAll(c));
    }
}
BENCHMARK(BM_Search)
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(3)
    ->ReportAggregatesOnly(true);

// A phone deletes what it scanned lately: records among the newest 10,000,
// each deleted once, in scattered order.
void BM_DeleteRecent(benchmark::State& state) {
    History& h = history();
    std::vector<std::pair<std::string, std::string>> recent;
    {
        SqliteCursor c = h.db.query("select user,tiaoma from tiaoma order by id desc limit 10000");
        while (c.step()) recent.emplace_back(c.columnText(0), c.columnText(1));
    }
    size_t i = 0;
    for (auto _ : state) {
        i = (i + 7919) % recent.size();
        if (!h.store.deleteNewestMatching(recent[i].first, recent[i].second))
            state.SkipWithError("delete");
    }
}
BENCHMARK(BM_DeleteRecent)
    ->Unit(benchmark::kMicrosecond)
    ->Iterations(1000)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

// The worst case: a barcode the device never sent, so every row is looked at.
void BM_DeleteAbsent(benchmark::State& state) {
    History& h = history();
    for (auto _ : state)
        if (!h.store.deleteNewestMatching(deviceText(3), "no-such-barcode"))
            state.SkipWithError("delete");
}
BENCHMARK(BM_DeleteAbsent)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(3)
    ->ReportAggregatesOnly(true);

void BM_UploadBatch100k(benchmark::State& state) {
    History& h = history();
    std::string batch;
    batch.reserve(100'000 * 64);
    for (int i = 0; i < 100'000; ++i) {
        if (i) batch += ",\r\n";
        batch += "('" + dayText(i % kDays) + "','" + timeText(i) + "','" + deviceText(i) + "','" +
                 barcodeText(static_cast<uint64_t>(2 * kRecords + i)) + "','it''s (" +
                 std::to_string(i) + ")')";
    }
    for (auto _ : state) {
        if (!h.store.insertUploadBatch(batch, deviceText(1))) state.SkipWithError("batch");
    }
    state.SetItemsProcessed(state.iterations() * 100'000);
}
BENCHMARK(BM_UploadBatch100k)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3)
    ->Repetitions(3)
    ->ReportAggregatesOnly(true);

void BM_CountRecords(benchmark::State& state) {
    History& h = history();
    for (auto _ : state) benchmark::DoNotOptimize(h.store.countRecords());
}
BENCHMARK(BM_CountRecords)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

}  // namespace

BENCHMARK_MAIN();
