// A record stored while a 1,000,000-row list is open in the check tool: the
// row it turns "已扫" is found through the grid's index and only that row of
// the window's grid is drawn again, under offscreen Qt (target <= 5 ms per
// stored record). The whole grid drawn again, as for a paste, for comparison.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <QApplication>
#include <cstdio>
#include <memory>
#include <string>

#include "app/gui/CheckPanel.h"
#include "check/CheckGrid.h"

namespace {

using namespace korvel::check;

constexpr int kRows = 1'000'000;

std::string code(int i) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "69%011d", i);
    return buf;
}

QApplication& app() {
    static int argc = 1;
    static char name[] = "bench-check-window";
    static char* argv[] = {name, nullptr};
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    static QApplication* instance = new QApplication(argc, argv);
    return *instance;
}

// The open tool: a pasted list of kRows barcodes, refreshed and shown.
struct OpenTool {
    CheckGrid grid;
    ScannedSet set;
    korvel::app::CheckPanel panel{nullptr};
    OpenTool() {
        std::string text;
        for (int i = 0; i < kRows; ++i) text.append(code(i)).append("\r\n");
        pasteBarcodes(grid, set, nullptr, text);
        refreshCheck(grid, set);
        panel.grid()->setColumnCount(kCheckColumns);
        panel.show();
        panel.grid()->showRows(grid);
        QCoreApplication::processEvents();
    }
};

OpenTool& tool() {
    app();
    static auto* t = new OpenTool;
    return *t;
}

void BM_StoredRecordInWindowGrid(benchmark::State& state) {
    OpenTool& t = tool();
    int i = 0;
    for (auto _ : state) {
        i = (i + 7919) % kRows;
        if (const auto row = markScanned(t.grid, code(i), "08:00:00"))
            t.panel.grid()->showRow(t.grid, *row);
        QCoreApplication::processEvents();
    }
}
BENCHMARK(BM_StoredRecordInWindowGrid)->Unit(benchmark::kMillisecond)->Iterations(500);

void BM_WholeGridDrawnAgain(benchmark::State& state) {
    OpenTool& t = tool();
    for (auto _ : state) {
        t.panel.grid()->showRows(t.grid);
        QCoreApplication::processEvents();
    }
}
BENCHMARK(BM_WholeGridDrawnAgain)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
