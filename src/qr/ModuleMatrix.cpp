#include "qr/ModuleMatrix.h"

namespace korvel::qr {

QrResult<ModuleMatrix> ModuleMatrix::fromRows(const std::vector<std::vector<int8_t>>& rows) {
    if (rows.empty() || rows[0].empty()) return makeError("字节矩阵类", "置字节矩阵", "不是矩阵");
    const size_t width = rows[0].size();
    for (const auto& row : rows)
        if (row.size() != width) return makeError("字节矩阵类", "置字节矩阵", "不是矩阵");
    ModuleMatrix m(static_cast<int>(width), static_cast<int>(rows.size()));
    for (size_t y = 0; y < rows.size(); ++y)
        for (size_t x = 0; x < width; ++x)
            m.set(static_cast<int>(x), static_cast<int>(y), rows[y][x]);
    return m;
}

}  // namespace korvel::qr
