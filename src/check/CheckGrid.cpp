#include "check/CheckGrid.h"

#include <utility>

#include "check/CheckTexts.h"

namespace korvel::check {

void initCheckGrid(CheckGrid& grid, ScannedSet& set, CheckTrace* trace) {
    if (grid.rows.empty()) grid.rows.resize(1);
    for (CheckRow& row : grid.rows)
        for (std::string& cell : row) cell.clear();
    for (int c = 0; c < kCheckColumns; ++c) grid.rows[0][static_cast<size_t>(c)] = texts::header(c);
    grid.firstRow.clear();
    set.clear();
    if (trace) trace->gridInitialised();
}

namespace {

// Each barcode's first data row.
void indexRows(CheckGrid& grid) {
    grid.firstRow.clear();
    grid.firstRow.reserve(grid.rows.size());
    for (size_t r = grid.rows.size() - 1; r >= 1; --r)
        grid.firstRow.insert_or_assign(grid.rows[r][1], static_cast<int>(r));
}

// The next piece of a pasted text and the rest after its separator: CR LF, LF
// or CR, so that lists from Linux programs (LF) and old Macs (CR) split too.
std::string_view nextPiece(std::string_view& text) {
    const size_t at = text.find_first_of("\r\n");
    if (at == std::string_view::npos) return std::exchange(text, std::string_view());
    const std::string_view piece = text.substr(0, at);
    const size_t width = text.compare(at, 2, "\r\n") == 0 ? 2 : 1;
    text.remove_prefix(at + width);
    return piece;
}

}  // namespace

int pastedPieceCount(std::string_view text) {
    int pieces = 0;
    for (; !text.empty(); ++pieces) nextPiece(text);
    return pieces;
}

void pasteBarcodes(CheckGrid& grid, ScannedSet& set, CheckTrace* trace, std::string_view text) {
    grid.rows.assign(static_cast<size_t>(pastedPieceCount(text)) + 1, CheckRow{});
    initCheckGrid(grid, set, trace);
    for (size_t row = 1; !text.empty() && row < grid.rows.size(); ++row) {
        std::string_view line = nextPiece(text);
        size_t column = 1;
        while (!line.empty() && column < kCheckColumns) {
            const size_t cut = line.find_first_of("\t,");
            const std::string_view cell = line.substr(0, cut);
            line = cut == std::string_view::npos ? std::string_view() : line.substr(cut + 1);
            if (!cell.empty()) grid.rows[row][column++] = cell;
        }
    }
    indexRows(grid);
}

bool editCell(CheckGrid& grid, int row, int column, std::string text) {
    if (row < 1 || row >= grid.rowCount() || column < 1 || column >= kCheckColumns) return false;
    grid.rows[static_cast<size_t>(row)][static_cast<size_t>(column)] = std::move(text);
    if (column == 1) indexRows(grid);
    return true;
}

void refreshCheck(CheckGrid& grid, const ScannedSet& set) {
    for (size_t r = 1; r < grid.rows.size(); ++r) {
        CheckRow& row = grid.rows[r];
        row[0] = std::to_string(r);
        if (std::optional<std::string> time = set.firstTime(row[1])) {
            row[2] = texts::scanned();
            row[3] = std::move(*time);
        } else {
            row[2] = texts::notScanned();
            row[3].clear();
        }
    }
}

std::optional<int> markScanned(CheckGrid& grid, std::string_view barcode, const std::string& time) {
    const auto found = grid.firstRow.find(std::string(barcode));
    if (found == grid.firstRow.end()) return std::nullopt;
    CheckRow& row = grid.rows[static_cast<size_t>(found->second)];
    row[2] = texts::scanned();
    row[3] = time;
    return found->second;
}

std::vector<std::array<std::string, 3>> checkResultFields(const CheckGrid& grid) {
    std::vector<std::array<std::string, 3>> out;
    for (size_t r = 1; r < grid.rows.size(); ++r)
        out.push_back({grid.rows[r][1], grid.rows[r][2], grid.rows[r][3]});
    return out;
}

std::string copyCheckResults(const CheckGrid& grid) {
    std::string out;
    for (size_t r = 1; r < grid.rows.size(); ++r) {
        if (r > 1) out += "\r\n";
        out.append(grid.rows[r][1]).append("\t").append(grid.rows[r][2]).append("\t");
        out.append(grid.rows[r][3]);
    }
    return out;
}

}  // namespace korvel::check
