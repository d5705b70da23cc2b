#include "check/CheckGrid.h"

#include "check/CheckTexts.h"

namespace korvel::check {

void initCheckGrid(CheckGrid& grid, ScannedSet& set, CheckTrace* trace) {
    if (grid.rows.empty()) grid.rows.resize(1);
    for (CheckRow& row : grid.rows)
        for (std::string& cell : row) cell.clear();
    for (int c = 0; c < kCheckColumns; ++c) grid.rows[0][static_cast<size_t>(c)] = texts::header(c);
    set.clear();
    if (trace) trace->gridInitialised();
}

int pastedPieceCount(std::string_view text) {
    if (text.empty()) return 0;
    int pieces = 1;
    for (size_t at = text.find("\r\n"); at != std::string_view::npos;
         at = text.find("\r\n", at + 2)) {
        ++pieces;
        if (at + 2 == text.size()) --pieces;  // the empty piece after the last separator
    }
    return pieces;
}

void pasteBarcodes(CheckGrid& grid, ScannedSet& set, CheckTrace* trace, std::string_view text) {
    grid.rows.assign(static_cast<size_t>(pastedPieceCount(text)) + 1, CheckRow{});
    initCheckGrid(grid, set, trace);
    size_t row = 1;
    while (!text.empty() && row < grid.rows.size()) {
        const size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        size_t column = 1;
        while (!line.empty() && column < kCheckColumns) {
            const size_t cut = line.find_first_of("\t,");
            const std::string_view cell = line.substr(0, cut);
            line = cut == std::string_view::npos ? std::string_view() : line.substr(cut + 1);
            if (!cell.empty()) grid.rows[row][column++] = cell;
        }
        ++row;
    }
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
    for (size_t r = 1; r < grid.rows.size(); ++r) {
        if (grid.rows[r][1] != barcode) continue;
        grid.rows[r][2] = texts::scanned();
        grid.rows[r][3] = time;
        return static_cast<int>(r);
    }
    return std::nullopt;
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
