#pragma once
// The result of one encoding: what was chosen and the module grid. Immutable once built.
#include <utility>

#include "qr/ModuleMatrix.h"
#include "qr/QrTables.h"

namespace korvel::qr {

class QrSymbol {
public:
    // The integer fields start at -1; a symbol is valid once none of them is -1.
    struct Fields {
        Mode mode = Mode::byte;
        EcLevel level = EcLevel::L;
        int version = -1;      // 1..40
        int matrixWidth = -1;  // 17 + 4 × version
        int maskPattern = -1;  // 0..7
        int totalCodewords = -1;
        int dataCodewords = -1;
        int ecCodewords = -1;
        int blockCount = -1;
    };

    QrSymbol(const Fields& fields, ModuleMatrix modules)
        : fields_(fields), modules_(std::move(modules)) {}

    Mode mode() const { return fields_.mode; }
    EcLevel level() const { return fields_.level; }
    int version() const { return fields_.version; }
    int matrixWidth() const { return fields_.matrixWidth; }
    int maskPattern() const { return fields_.maskPattern; }
    int totalCodewords() const { return fields_.totalCodewords; }
    int dataCodewords() const { return fields_.dataCodewords; }
    int ecCodewords() const { return fields_.ecCodewords; }
    int blockCount() const { return fields_.blockCount; }

    // matrixWidth × matrixWidth cells, 0 light and 1 dark.
    const ModuleMatrix& modules() const { return modules_; }
    // 0 <= x, y < matrixWidth.
    bool isDark(int x, int y) const { return modules_.get(x, y) == 1; }

    static bool isValid(const Fields& f) {
        return f.version != -1 && f.matrixWidth != -1 && f.maskPattern != -1 &&
               f.totalCodewords != -1 && f.dataCodewords != -1 && f.ecCodewords != -1 &&
               f.blockCount != -1;
    }

private:
    Fields fields_;
    ModuleMatrix modules_;
};

}  // namespace korvel::qr
