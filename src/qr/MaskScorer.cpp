#include "qr/MaskScorer.h"

#include <algorithm>
#include <array>
#include <bit>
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

// Lines up to 256 cells are scored bit-parallel: one bit per cell, dark = 1, in W words.
constexpr int kMaxFastLine = 256;

template <size_t W>
struct Line {
    std::array<uint64_t, W> w{};

    Line operator&(const Line& o) const {
        Line r;
        for (size_t i = 0; i < W; ++i) r.w[i] = w[i] & o.w[i];
        return r;
    }
    Line operator|(const Line& o) const {
        Line r;
        for (size_t i = 0; i < W; ++i) r.w[i] = w[i] | o.w[i];
        return r;
    }
    Line operator^(const Line& o) const {
        Line r;
        for (size_t i = 0; i < W; ++i) r.w[i] = w[i] ^ o.w[i];
        return r;
    }
    // Bit p of the result is bit p + k of this (cells further along the line), 0 < k < 64.
    Line along(int k) const {
        Line r;
        for (size_t i = 0; i < W; ++i)
            r.w[i] = (w[i] >> k) | (i + 1 < W ? w[i + 1] << (64 - k) : 0);
        return r;
    }
    // Bit p of the result is bit p - k of this (cells further back), 0 < k < 64.
    Line back(int k) const {
        Line r;
        for (size_t i = 0; i < W; ++i) r.w[i] = (w[i] << k) | (i > 0 ? w[i - 1] >> (64 - k) : 0);
        return r;
    }
    int count() const {
        int c = 0;
        for (uint64_t x : w) c += std::popcount(x);
        return c;
    }
    void set(int p) { w[static_cast<size_t>(p) >> 6] |= uint64_t{1} << (p & 63); }

    // Bits 0..n-1 set, 0 <= n <= 64 W.
    static Line firstBits(int n) {
        Line r;
        for (size_t i = 0; i < W; ++i) {
            const int bits = std::min(64, std::max(0, n - static_cast<int>(i) * 64));
            r.w[i] = bits == 64 ? ~uint64_t{0} : (uint64_t{1} << bits) - 1;
        }
        return r;
    }
};

// dark: the dark cells of a line of n cells; inner: bits 0..n-2.
template <size_t W>
int rule1Fast(const Line<W>& dark, const Line<W>& inner, int n) {
    // Bit p of `ends` marks the last cell of a run: the colour changes after p, or p = n - 1.
    Line<W> ends = (dark ^ dark.along(1)) & inner;
    ends.set(n - 1);
    int score = 0, previous = -1;
    for (size_t i = 0; i < W; ++i) {
        uint64_t word = ends.w[i];
        while (word != 0) {
            const int p = static_cast<int>(i * 64) + std::countr_zero(word);
            word &= word - 1;
            const int run = p - previous;
            previous = p;
            if (run >= 5) score += run - 2;
        }
    }
    return score;
}

// Light cells outside the line are 0 in `light`, so the four light cells must lie inside.
template <size_t W>
int rule3Fast(const Line<W>& dark, const Line<W>& light) {
    const Line<W> pattern = dark & light.along(1) & dark.along(2) & dark.along(3) & dark.along(4) &
                            light.along(5) & dark.along(6);
    const Line<W> after = light.along(7) & light.along(8) & light.along(9) & light.along(10);
    const Line<W> before = light.back(1) & light.back(2) & light.back(3) & light.back(4);
    return 40 * (pattern & (after | before)).count();
}

// Rule 2 over two neighbouring rows.
template <size_t W>
int rule2Fast(const Line<W>& darkTop, const Line<W>& darkBottom, const Line<W>& lightTop,
              const Line<W>& lightBottom) {
    const Line<W> dark = darkTop & darkBottom & darkTop.along(1) & darkBottom.along(1);
    const Line<W> light = lightTop & lightBottom & lightTop.along(1) & lightBottom.along(1);
    return 3 * (dark.count() + light.count());
}

template <size_t W>
int totalFast(const ModuleMatrix& m) {
    const int w = m.width(), h = m.height();
    std::vector<Line<W>> rows(static_cast<size_t>(h)), columns(static_cast<size_t>(w));
    const int8_t* c = m.cells().data();
    int dark = 0;
    for (int y = 0; y < h; ++y) {
        Line<W>& row = rows[static_cast<size_t>(y)];
        for (int x = 0; x < w; ++x, ++c) {
            if (*c != 1) continue;
            row.set(x);
            columns[static_cast<size_t>(x)].set(y);
            ++dark;
        }
    }
    const Line<W> allRow = Line<W>::firstBits(w), allColumn = Line<W>::firstBits(h);
    const Line<W> innerRow = Line<W>::firstBits(w - 1), innerColumn = Line<W>::firstBits(h - 1);
    std::vector<Line<W>> lightRows(rows.size());
    int score = 0;
    for (size_t y = 0; y < rows.size(); ++y) {
        lightRows[y] = rows[y] ^ allRow;
        score += rule1Fast(rows[y], innerRow, w) + rule3Fast(rows[y], lightRows[y]);
    }
    for (const Line<W>& column : columns)
        score += rule1Fast(column, innerColumn, h) + rule3Fast(column, column ^ allColumn);
    for (size_t y = 0; y + 1 < rows.size(); ++y)
        score += rule2Fast(rows[y], rows[y + 1], lightRows[y], lightRows[y + 1]);
    return score + MaskScorer::rule4(dark, static_cast<long long>(w) * h);
}

}  // namespace

QrResult<bool> MaskScorer::dataMaskBit(int mask, int x, int y) {
    if (mask < 0 || mask > 7) return makeError("掩码辅助类", "取数据掩码位", "掩图无效。");
    switch (mask) {
        case 0:
        case 1:
        case 2:
        case 3:
        case 4:
        case 5:
        case 6:
        case 7:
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
    if (m.width() == 0 || m.height() == 0) return 0;
    switch ((std::max(m.width(), m.height()) + 63) / 64) {
        case 1:
            return totalFast<1>(m);
        case 2:
            return totalFast<2>(m);
        case 3:
            return totalFast<3>(m);
        case 4:
            return totalFast<4>(m);
        default:
            return referenceTotal(m);  // lines longer than kMaxFastLine
    }
}

int MaskScorer::referenceTotal(const ModuleMatrix& m) {
    return linesScore(m, true, true) + rule2(m) + rule4(m);
}

}  // namespace korvel::qr
