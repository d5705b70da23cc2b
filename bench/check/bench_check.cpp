// The scanned-check tool on long lists: a refresh of a 10,000-row list against
// 100,000 (barcode, time) pairs (target <= 200 ms), the paste of such a list,
// and reading a 10,000-row list from workbooks made by openpyxl (.xlsx, shared
// strings), xlwt (.xls) and libxlsxwriter (.xlsx, inline strings) (target
// <= 1 s each).
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "check/BarcodeList.h"
#include "check/CheckGrid.h"
#include "export/WorkbookWriter.h"

namespace {

using namespace korvel::check;

constexpr int kListRows = 10'000;
constexpr int kPairs = 100'000;

std::string barcode(int i) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "69%011llu",
                  static_cast<unsigned long long>(i) * 7919 % 100000000000ull);
    return buf;
}

// Every other list barcode was scanned; the pairs hold many others besides.
std::string listText() {
    std::string text;
    for (int i = 0; i < kListRows; ++i) text += barcode(i * 2) + "\r\n";
    return text;
}

void fillPairs(ScannedSet& set) {
    for (int i = 0; i < kPairs; ++i) set.add(barcode(i * 4), "08:00:00");
}

void BM_RefreshCheck(benchmark::State& state) {
    CheckGrid grid;
    ScannedSet set;
    pasteBarcodes(grid, set, nullptr, listText());
    fillPairs(set);
    for (auto _ : state) refreshCheck(grid, set);
    state.counters["scanned"] = static_cast<double>(std::count_if(
        grid.rows.begin() + 1, grid.rows.end(), [](const CheckRow& r) { return !r[3].empty(); }));
}
BENCHMARK(BM_RefreshCheck)->Unit(benchmark::kMillisecond);

void BM_PasteList(benchmark::State& state) {
    const std::string text = listText();
    CheckGrid grid;
    ScannedSet set;
    for (auto _ : state) pasteBarcodes(grid, set, nullptr, text);
}
BENCHMARK(BM_PasteList)->Unit(benchmark::kMillisecond);

void BM_FillPairs(benchmark::State& state) {
    for (auto _ : state) {
        ScannedSet set;
        fillPairs(set);
    }
}
BENCHMARK(BM_FillPairs)->Unit(benchmark::kMillisecond);

std::filesystem::path folder() {
    static const std::filesystem::path path = [] {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "korvel-bench-check-XXXXXX").string();
        return std::filesystem::path(::mkdtemp(pattern.data()));
    }();
    return path;
}

// A 10,000-row list (header in row 1) written by python with openpyxl or xlwt.
std::filesystem::path pythonList(const char* name) {
    const auto file = folder() / name;
    if (std::filesystem::exists(file)) return file;
    const auto cells = folder() / "list.cells";
    {
        std::ofstream out(cells);
        out << "1\t1\ts\tn\n1\t2\ts\tbarcode\n";
        for (int i = 0; i < kListRows; ++i)
            out << i + 2 << "\t1\ti\t" << i + 1 << "\n"
                << i + 2 << "\t2\ts\t" << barcode(i) << "\n";
    }
    const std::string command = std::string(KORVEL_SYSTEM_PYTHON) + " " + KORVEL_SOURCE_DIR +
                                "/tests/support/workbooks.py " +
                                (file.extension() == ".xls" ? "write-xls " : "write-xlsx ") +
                                cells.string() + " " + file.string();
    if (std::system(command.c_str()) != 0) std::fprintf(stderr, "failed: %s\n", command.c_str());
    return file;
}

std::filesystem::path inlineList() {
    const auto file = folder() / "inline.xlsx";
    if (std::filesystem::exists(file)) return file;
    korvel::exporting::WorkbookWriter writer(file, {"n", "barcode"});
    for (int i = 0; i < kListRows; ++i) {
        const std::string n = std::to_string(i + 1), code = barcode(i);
        writer.addRow({n, code});
    }
    writer.close();
    return file;
}

void readList(benchmark::State& state, const std::filesystem::path& file) {
    size_t rows = 0;
    for (auto _ : state) {
        const BarcodeList list = readBarcodeList(file);
        if (!list.ok) state.SkipWithError(list.error.c_str());
        rows = list.barcodes.size();
    }
    state.counters["rows"] = static_cast<double>(rows);
}

void BM_ReadXlsxOpenpyxl(benchmark::State& state) { readList(state, pythonList("list.xlsx")); }
void BM_ReadXlsXlwt(benchmark::State& state) { readList(state, pythonList("list.xls")); }
void BM_ReadXlsxInline(benchmark::State& state) { readList(state, inlineList()); }
BENCHMARK(BM_ReadXlsxOpenpyxl)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadXlsXlwt)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadXlsxInline)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::filesystem::remove_all(folder());
    return 0;
}
