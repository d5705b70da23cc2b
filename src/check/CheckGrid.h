#pragma once
// The scanned-check grid as plain data, and what the tool does with it. Row 0
// is the header ("序号","条码值","已扫状态","备注"); data rows follow, each with
// its number, the barcode to check, its state ("待检测", "已扫" or "未扫") and
// the scan time when scanned. Text is GBK.
#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "check/CheckTrace.h"
#include "check/ScannedSet.h"

namespace korvel::check {

inline constexpr int kCheckColumns = 4;
// The grid as first shown: the header and four empty data rows.
inline constexpr int kDesignedRows = 5;

using CheckRow = std::array<std::string, kCheckColumns>;

struct CheckGrid {
    std::vector<CheckRow> rows = std::vector<CheckRow>(kDesignedRows);  // rows[0]: header
    int rowCount() const { return static_cast<int>(rows.size()); }
    // Barcode -> its first data row, as the last paste left the rows; a
    // stored record finds its row here rather than by a scan of a long list.
    std::unordered_map<std::string, int> firstRow;
};

// Empties every cell (the number of rows stays) and the index, writes the
// header, empties the set and notes the initialisation in the trace (when given).
void initCheckGrid(CheckGrid& grid, ScannedSet& set, CheckTrace* trace);

// How many rows a pasted text fills: its pieces between separators (CR LF, LF
// or CR), empty ones included, an empty piece after the last separator
// dropped; an empty text has none.
int pastedPieceCount(std::string_view text);

// Puts a list into the grid as a paste does: as many data rows as the text has
// pieces, the grid initialised, then each piece into the next row from row 1,
// its cells (separated by tab or comma, empty ones skipped) into the next
// columns from column 1; cells beyond the last column are dropped. The caller
// refreshes afterwards.
void pasteBarcodes(CheckGrid& grid, ScannedSet& set, CheckTrace* trace, std::string_view text);

// Numbers every data row and marks it against the set: "已扫" with the first
// matching pair's time, or "未扫" with no time.
void refreshCheck(CheckGrid& grid, const ScannedSet& set);

// A barcode stored while the tool is open: its first row turns "已扫" with
// `time`; later rows, the numbers and the set stay. The row, or none.
std::optional<int> markScanned(CheckGrid& grid, std::string_view barcode, const std::string& time);

// A cell typed into by the user: data rows only, columns 1 to 3 (the numbers
// are the refresh's). A barcode typed in column 1 is found by a stored
// record from then on, as a pasted one is. False when the cell is not one.
bool editCell(CheckGrid& grid, int row, int column, std::string text);

// Barcode, state and time of every data row.
std::vector<std::array<std::string, 3>> checkResultFields(const CheckGrid& grid);

// The copy of the results: checkResultFields joined by tabs, rows by "\r\n",
// nothing after the last row, no header.
std::string copyCheckResults(const CheckGrid& grid);

}  // namespace korvel::check
