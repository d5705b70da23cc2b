#include "announce/qr/MaskScorer.h"

#include <cstdint>
#include <cstdlib>
#include <vector>

namespace korvel::qr {
namespace {

std::vector<int8_t> transposed(const ModuleMatrix& m) {
    const int w = m.width(), h = m.height();
    std::vector<int8_t> t(static_cast<size_t>(w) * h);
    const std::vector<int8_t>& cells = m.cells();
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            t[static_cast<size_t>(x) * h + y] = cells[static_cast<size_t>(y) * w + x];
    return t;
}

int rule1Line(const int8_t* c, int n) {
    int score = 0, run = 1;
    for (int i = 1; i <= n; ++i) {
        if (i < n && c[i] == c[i - 1]) {
            ++run;
            continue;
        }
        if (run >= 5) score += 3 + (run - 5);
        run = 1;
    }
    return score;
}

// Rule 3: 1011101 starting at p, with 0000 at p+7..p+10 or at p-4..p-1, inside the line.
int rule3Line(const int8_t* c, int n) {
    int score = 0;
    for (int p = 0; p + 7 <= n; ++p) {
        if (c[p] != 1 || c[p + 1] != 0 || c[p + 2] != 1 || c[p + 3] != 1 || c[p + 4] != 1 ||
            c[p + 5] != 0 || c[p + 6] != 1)
            continue;
        const bool lightAfter =
            p + 11 <= n && c[p + 7] == 0 && c[p + 8] == 0 && c[p + 9] == 0 && c[p + 10] == 0;
        const bool lightBefore =
            p >= 4 && c[p - 4] == 0 && c[p - 3] == 0 && c[p - 2] == 0 && c[p - 1] == 0;
        if (lightAfter || lightBefore) score += 40;
    }
    return score;
}

// Rules 1 and 3 over every row and every column.
int linesScore(const ModuleMatrix& m, bool withRule1, bool withRule3) {
    if (m.width() == 0 || m.height() == 0) return 0;
    int score = 0;
    auto line = [&](const int8_t* c, int n) {
        if (withRule1) score += rule1Line(c, n);
        if (withRule3) score += rule3Line(c, n);
    };
    const std::vector<int8_t>& cells = m.cells();
    for (int y = 0; y < m.height(); ++y)
        line(cells.data() + static_cast<size_t>(y) * m.width(), m.width());
    const std::vector<int8_t> t = transposed(m);
    for (int x = 0; x < m.width(); ++x)
        line(t.data() + static_cast<size_t>(x) * m.height(), m.height());
    return score;
}

}  // namespace

bool MaskScorer::maskCondition(int mask, int x, int y) {
    // The standard's conditions, i = row = y, j = column = x.
    switch (mask) {
        case 0: return (y + x) % 2 == 0;
        case 1: return y % 2 == 0;
        case 2: return x % 3 == 0;
        case 3: return (y + x) % 3 == 0;
        case 4: return (y / 2 + x / 3) % 2 == 0;
        case 5: return (y * x) % 2 + (y * x) % 3 == 0;
        case 6: return ((y * x) % 2 + (y * x) % 3) % 2 == 0;
        case 7: return ((y + x) % 2 + (y * x) % 3) % 2 == 0;
        default: return false;
    }
}

QrResult<bool> MaskScorer::dataMaskBit(int mask, int x, int y) {
    if (mask < 0 || mask > 7) return makeError("掩码辅助类", "取数据掩码位", "掩图无效。");
    switch (mask) {
        case 0: case 1: case 2: case 3: case 4: case 5: case 6: case 7:
            return maskCondition(mask, x, y);
        default:  // unreachable after the range check; kept so a new mask number cannot slip by
            return makeError("掩码辅助类", "取数据掩码位", "无效的掩图。");
    }
}

int MaskScorer::rule1(const ModuleMatrix& m) { return linesScore(m, true, false); }

int MaskScorer::rule2(const ModuleMatrix& m) {
    int score = 0;
    const std::vector<int8_t>& c = m.cells();
    const size_t w = static_cast<size_t>(m.width());
    for (int y = 0; y + 1 < m.height(); ++y) {
        const int8_t* top = c.data() + static_cast<size_t>(y) * w;
        const int8_t* bottom = top + w;
        for (size_t x = 0; x + 1 < w; ++x) {
            const int8_t v = top[x];
            if (v == top[x + 1] && v == bottom[x] && v == bottom[x + 1]) score += 3;
        }
    }
    return score;
}

int MaskScorer::rule3(const ModuleMatrix& m) { return linesScore(m, false, true); }

int MaskScorer::rule4(long long darkCells, long long allCells) {
    if (allCells <= 0) return 0;
    // (dark × 100 − 50 × all) / all is the percent minus 50, truncated toward zero.
    const long long deviation = (darkCells * 100 - 50 * allCells) / allCells;
    return static_cast<int>(std::llabs(deviation) / 5 * 10);
}

int MaskScorer::rule4(const ModuleMatrix& m) {
    long long dark = 0;
    for (int8_t v : m.cells()) dark += v == 1;
    return rule4(dark, static_cast<long long>(m.cells().size()));
}

int MaskScorer::total(const ModuleMatrix& m) {
    return linesScore(m, true, true) + rule2(m) + rule4(m);
}

}  // namespace korvel::qr
