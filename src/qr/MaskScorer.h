#pragma once
// The eight data-mask conditions and the four penalty rules that rate a masked symbol.
#include "qr/ModuleMatrix.h"
#include "qr/QrError.h"

namespace korvel::qr {

class MaskScorer {
public:
    // Whether data cell (x, y) is inverted under mask 0..7 (x the column, y the row).
    static QrResult<bool> dataMaskBit(int mask, int x, int y);
    // The same without the range check; 0 <= mask <= 7. The standard's conditions with
    // i = row = y and j = column = x.
    static bool maskCondition(int mask, int x, int y) {
        switch (mask) {
            case 0:
                return (y + x) % 2 == 0;
            case 1:
                return y % 2 == 0;
            case 2:
                return x % 3 == 0;
            case 3:
                return (y + x) % 3 == 0;
            case 4:
                return (y / 2 + x / 3) % 2 == 0;
            case 5:
                return (y * x) % 2 + (y * x) % 3 == 0;
            case 6:
                return ((y * x) % 2 + (y * x) % 3) % 2 == 0;
            case 7:
                return ((y + x) % 2 + (y * x) % 3) % 2 == 0;
            default:
                return false;
        }
    }

    // Rule 1: every run of k >= 5 cells of one colour in a row or a column scores 3 + (k - 5).
    static int rule1(const ModuleMatrix& m);
    // Rule 2: every 2 x 2 square of one colour scores 3; overlapping squares count separately.
    static int rule2(const ModuleMatrix& m);
    // Rule 3: 40 for every place in a row or column where dark-light-dark-dark-dark-light-dark
    // starts and is followed, or preceded, by four light cells inside the grid.
    static int rule3(const ModuleMatrix& m);
    // Rule 4: 10 × (|trunc(dark percent − 50)| div 5).
    static int rule4(const ModuleMatrix& m);
    static int rule4(long long darkCells, long long allCells);

    // Rules 1 to 4 together, bit-parallel for grids up to 256 cells wide and high.
    static int total(const ModuleMatrix& m);
    // The same, cell by cell.
    static int referenceTotal(const ModuleMatrix& m);
};

}  // namespace korvel::qr
