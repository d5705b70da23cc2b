#pragma once
// A grid of cells addressed as (x, y): x the column, y the row, both from 0, stored row by row.
// A cell holds -1 (not yet set), 0 (light) or 1 (dark).
#include <cassert>
#include <cstdint>
#include <vector>

#include "qr/QrError.h"

namespace korvel::qr {

class ModuleMatrix {
public:
    ModuleMatrix() = default;
    // All cells 0; width, height >= 0.
    ModuleMatrix(int width, int height)
        : width_(width), height_(height), cells_(static_cast<size_t>(width) * height, 0) {
        assert(width >= 0 && height >= 0);
    }

    // A grid from rows of equal length (rows[y][x]); anything else is not a matrix.
    static QrResult<ModuleMatrix> fromRows(const std::vector<std::vector<int8_t>>& rows);

    int width() const { return width_; }
    int height() const { return height_; }

    // 0 <= x < width, 0 <= y < height.
    int8_t get(int x, int y) const { return cells_[index(x, y)]; }
    void set(int x, int y, int8_t value) {
        assert(value >= -1 && value <= 1);
        cells_[index(x, y)] = value;
    }
    void clear(int8_t value) { cells_.assign(cells_.size(), value); }

    // The cells row by row: cells()[y * width + x].
    const std::vector<int8_t>& cells() const { return cells_; }
    std::vector<int8_t>& cells() { return cells_; }

    bool operator==(const ModuleMatrix&) const = default;

private:
    size_t index(int x, int y) const {
        assert(x >= 0 && x < width_ && y >= 0 && y < height_);
        return static_cast<size_t>(y) * static_cast<size_t>(width_) + static_cast<size_t>(x);
    }

    int width_ = 0;
    int height_ = 0;
    std::vector<int8_t> cells_;
};

}  // namespace korvel::qr
