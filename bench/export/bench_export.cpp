// Exporting a large history: a history of N records (1,000,000 by default)
// is built once in a temporary folder, then each format is exported in a
// child process of its own, so the peak resident memory reported is that
// export's alone (the history built beforehand does not count).
//
//   bench_export [RECORDS]
//
// Targets: CSV <= 3 s, workbook <= 20 s, peak resident memory <= 200 MB.
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>

#include "export/RecordExport.h"
#include "store/HistoryStore.h"
#include "store/SqliteDatabase.h"

namespace {

using korvel::exporting::ExportFormat;
using korvel::store::HistoryStore;
using korvel::store::SqliteCursor;
using korvel::store::SqliteDatabase;

uint64_t mix(uint64_t x) {  // splitmix64: stable pseudo-random barcodes
    x += 0x9E3779B97F4A7C15ull;
    x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ull;
    x = (x ^ (x >> 27)) * 0x94D049BB133111EBull;
    return x ^ (x >> 31);
}

bool buildHistory(const std::filesystem::path& folder, long records) {
    SqliteDatabase db;
    HistoryStore store(db);
    if (!store.openOrCreate(folder) || !db.begin()) return false;
    SqliteCursor insert =
        db.query("insert into tiaoma(Date,time,user,tiaoma,beizhu) values(?,?,?,?,?)");
    char date[16], time[16], code[32];
    for (long i = 0; i < records; ++i) {
        std::snprintf(date, sizeof date, "2026%02ld%02ld", 1 + i / 100000 % 12, 1 + i / 4000 % 28);
        std::snprintf(time, sizeof time, "%02ld:%02ld:%02ld", i / 3600 % 24, i / 60 % 60, i % 60);
        // Mostly 13-digit barcodes, some with leading zeros, some 18 digits long.
        if (i % 10 == 0)
            std::snprintf(code, sizeof code, "%018llu",
                          static_cast<unsigned long long>(mix(i) % 1000000000000000000ull));
        else
            std::snprintf(code, sizeof code, "69%011llu",
                          static_cast<unsigned long long>(mix(i) % 100000000000ull));
        if (!insert.bindText(1, date) || !insert.bindText(2, time) ||
            !insert.bindText(3, "a1b2c3d4e5f60001") || !insert.bindText(4, code) ||
            !insert.bindText(5, "") || !insert.execute())
            return false;
    }
    insert.finalize();
    return db.commit();
}

// Exports in a child process; prints seconds, peak resident memory and size.
bool measure(const std::filesystem::path& storage, const std::filesystem::path& file,
             ExportFormat format, const char* name) {
    const auto start = std::chrono::steady_clock::now();
    const pid_t child = ::fork();
    if (child == 0) {
        SqliteDatabase db;
        HistoryStore store(db);
        if (!store.openOrCreate(storage)) ::_exit(3);
        const auto r = korvel::exporting::exportRecords(store, {std::nullopt, file, format});
        if (!r.ok) std::fprintf(stderr, "%s: %s\n", name, r.error.c_str());
        ::_exit(r.ok ? 0 : 1);
    }
    int status = 0;
    rusage usage{};
    ::wait4(child, &status, 0, &usage);
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const bool ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    std::error_code ec;
    std::printf("%-9s %s  %.2f s  peak RSS %.1f MB  file %.1f MB\n", name, ok ? "ok    " : "FAILED",
                seconds, static_cast<double>(usage.ru_maxrss) / 1024.0,
                static_cast<double>(std::filesystem::file_size(file, ec)) / 1e6);
    return ok;
}

}  // namespace

int main(int argc, char** argv) {
    const long records = argc > 1 ? std::atol(argv[1]) : 1'000'000;
    std::string pattern = (std::filesystem::temp_directory_path() / "korvel-bench-export-XXXXXX");
    if (!::mkdtemp(pattern.data())) return 1;
    const std::filesystem::path folder = pattern;
    const auto start = std::chrono::steady_clock::now();
    if (!buildHistory(folder / "storage", records)) {
        std::fprintf(stderr, "cannot build the history\n");
        return 1;
    }
    std::printf("history of %ld records built in %.1f s\n", records,
                std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    const bool ok =
        measure(folder / "storage", folder / "all.csv", ExportFormat::Text, "CSV") &&
        measure(folder / "storage", folder / "all.xlsx", ExportFormat::Workbook, "workbook");
    std::filesystem::remove_all(folder);
    return ok ? 0 : 1;
}
