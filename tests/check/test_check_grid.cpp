// The scanned-check grid's rules: paste, refresh, marking, copy, the trace.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "check/CheckGrid.h"
#include "check/CheckTexts.h"
#include "support/TempFolder.h"
#include "text/Gbk.h"

namespace korvel::check {
namespace {

std::string gbk(const char* utf8) { return text::utf8ToGbk(utf8); }

// Columns 1 to 3 of every data row.
std::vector<std::vector<std::string>> dataRows(const CheckGrid& grid) {
    std::vector<std::vector<std::string>> out;
    for (size_t r = 1; r < grid.rows.size(); ++r)
        out.push_back({grid.rows[r][1], grid.rows[r][2], grid.rows[r][3]});
    return out;
}

TEST(PasteBarcodes, SplitsRowsAtCrLfLfOrCrAndCellsAtTabOrComma) {
    using Rows = std::vector<std::vector<std::string>>;
    const struct Case {
        const char* name;
        std::string text;
        Rows rows;
    } cases[] = {
        {"two barcodes each ended by CR LF", "A1\r\nB2\r\n", {{"A1", "", ""}, {"B2", "", ""}}},
        {"comma and tab put the second value in column 2",
         "A,x\r\nB\ty",
         {{"A", "x", ""}, {"B", "y", ""}}},
        {"an empty piece between separators keeps its row",
         "A\r\n\r\nB",
         {{"A", "", ""}, {"", "", ""}, {"B", "", ""}}},
        {"empty cells are skipped, cells past column 3 dropped", ",,A,,B\tC,D", {{"A", "B", "C"}}},
        {"LF alone separates rows, as Linux programs put lists on the clipboard",
         "A1\nB2\nC3\n",
         {{"A1", "", ""}, {"B2", "", ""}, {"C3", "", ""}}},
        {"CR alone separates rows too", "A\rB", {{"A", "", ""}, {"B", "", ""}}},
        {"separators mixed in one text",
         "A\nB\r\nC\r\rD",
         {{"A", "", ""}, {"B", "", ""}, {"C", "", ""}, {"", "", ""}, {"D", "", ""}}},
        {"an empty text gives no rows", "", {}},
        {"a lone separator gives one empty row", "\r\n", {{"", "", ""}}},
        {"GBK text stays byte for byte", gbk("条码甲\r\n"), {{gbk("条码甲"), "", ""}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CheckGrid grid;
        ScannedSet set;
        set.add("A1", "08:00:00");
        pasteBarcodes(grid, set, nullptr, c.text);
        EXPECT_EQ(dataRows(grid), c.rows);
        EXPECT_EQ(grid.rows[0][1], texts::header(1));
        EXPECT_EQ(set.size(), 0u);  // the paste initialises the grid
    }
}

TEST(RefreshCheck, NumbersRowsAndMarksThemWithTheFirstMatchingTime) {
    CheckGrid grid;
    ScannedSet set;
    pasteBarcodes(grid, set, nullptr, "X\r\nZ\r\nx\r\nY\r\nX");
    set.add("X", "08:00:00");
    set.add("Y", "10:00:00");
    set.add("X", "09:00:00");  // a later record of X: the first time stays
    refreshCheck(grid, set);
    const std::string yes = texts::scanned(), no = texts::notScanned();
    const std::vector<CheckRow> expected = {
        {"1", "X", yes, "08:00:00"}, {"2", "Z", no, ""},          {"3", "x", no, ""},
        {"4", "Y", yes, "10:00:00"}, {"5", "X", yes, "08:00:00"},
    };
    EXPECT_EQ(std::vector<CheckRow>(grid.rows.begin() + 1, grid.rows.end()), expected);

    // Another day's query adds its pairs; today's stay until the grid is initialised.
    set.add("Z", "07:00:00");
    refreshCheck(grid, set);
    EXPECT_EQ(grid.rows[1][2], yes);
    EXPECT_EQ(grid.rows[2][3], "07:00:00");
    initCheckGrid(grid, set, nullptr);
    refreshCheck(grid, set);
    EXPECT_EQ(grid.rows[1][1], "");  // initialising empties the cells too
    EXPECT_EQ(grid.rows[1][2], no);
}

TEST(RefreshCheck, TheDesignedGridHasFourEmptyRowsMarkedUnlessAnEmptyBarcodeWasStored) {
    CheckGrid grid;
    ScannedSet set;
    initCheckGrid(grid, set, nullptr);
    refreshCheck(grid, set);
    ASSERT_EQ(grid.rowCount(), kDesignedRows);
    for (int r = 1; r < kDesignedRows; ++r) EXPECT_EQ(grid.rows[r][2], texts::notScanned());
    set.add("", "12:00:00");
    refreshCheck(grid, set);
    EXPECT_EQ(grid.rows[4][2], texts::scanned());
}

TEST(MarkScanned, TurnsTheFirstMatchingRowOnlyAndLeavesTheSetAlone) {
    CheckGrid grid;
    ScannedSet set;
    pasteBarcodes(grid, set, nullptr, "A\r\nB\r\nB");
    refreshCheck(grid, set);
    EXPECT_EQ(markScanned(grid, "B", "11:22:33"), 2);
    EXPECT_EQ(dataRows(grid),
              (std::vector<std::vector<std::string>>{{"A", texts::notScanned(), ""},
                                                     {"B", texts::scanned(), "11:22:33"},
                                                     {"B", texts::notScanned(), ""}}));
    EXPECT_EQ(markScanned(grid, "b", "11:22:34"), std::nullopt);  // bytes, case included
    EXPECT_EQ(set.size(), 0u);
}

TEST(EditCell, ATypedBarcodeIsMarkedByAStoredRecordAndTheOldOneNoLonger) {
    CheckGrid grid;
    ScannedSet set;
    pasteBarcodes(grid, set, nullptr, "A\r\nB");
    ASSERT_TRUE(editCell(grid, 1, 1, "C"));
    EXPECT_EQ(markScanned(grid, "A", "10:00:00"), std::nullopt);
    EXPECT_EQ(markScanned(grid, "C", "10:00:01"), 1);
    // Row numbers, the header and cells outside the grid are not the user's.
    const struct {
        int row, column;
    } refused[] = {{0, 1}, {1, 0}, {3, 1}, {1, kCheckColumns}, {-1, 2}};
    for (const auto& cell : refused) {
        SCOPED_TRACE(std::to_string(cell.row) + "," + std::to_string(cell.column));
        EXPECT_FALSE(editCell(grid, cell.row, cell.column, "X"));
    }
    EXPECT_EQ(grid.rows[0][1], texts::header(1));
    EXPECT_TRUE(editCell(grid, 2, 3, "note"));
    EXPECT_EQ(grid.rows[2][3], "note");
}

TEST(CopyCheckResults, OneLinePerRowWithThreeTabSeparatedFieldsAndNoHeader) {
    CheckGrid grid;
    ScannedSet set;
    pasteBarcodes(grid, set, nullptr, "A\r\nB\r\n");
    set.add("A", "08:00:00");
    refreshCheck(grid, set);
    EXPECT_EQ(copyCheckResults(grid),
              "A\t" + texts::scanned() + "\t08:00:00\r\nB\t" + texts::notScanned() + "\t");
    pasteBarcodes(grid, set, nullptr, "");
    EXPECT_EQ(copyCheckResults(grid), "");
}

TEST(CheckTrace, EachInitialisationRewritesTheWholeTraceAndAFailedWriteIsIgnored) {
    testsupport::TempFolder folder;
    const auto file = traceFileIn(folder.path());
    EXPECT_EQ(file.filename(), std::filesystem::path("日志.txt"));
    CheckTrace trace(file);
    CheckGrid grid;
    ScannedSet set;
    initCheckGrid(grid, set, &trace);
    pasteBarcodes(grid, set, &trace, "A");
    std::ifstream in(file, std::ios::binary);
    const std::string written{std::istreambuf_iterator<char>(in), {}};
    const std::string line = gbk("\r\n_定制_是否已扫功能_过程_初始化界面结束");
    EXPECT_EQ(written, line + line);

    CheckTrace nowhere(folder.path() / "missing" / "日志.txt");
    nowhere.gridInitialised();
    EXPECT_EQ(nowhere.text(), line);
}

}  // namespace
}  // namespace korvel::check
