#pragma once
// Writing the check results: the grid's header ("序号","条码值","已扫状态",
// "备注") and its data rows, every cell text, as a workbook or as GBK
// comma-separated text with the barcode as ="…" (as the record export does).
// When a workbook cannot be written, the text goes to the name with ".csv"
// appended. The file appears under its name only when it was written whole.
#include <filesystem>
#include <string>

#include "check/CheckGrid.h"
#include "export/RecordExport.h"

namespace korvel::check {

struct ResultsExport {
    bool ok = false;
    std::filesystem::path written;
    bool fellBack = false;  // the text layout was written instead of the workbook
    std::string error;      // UTF-8, when !ok
};

ResultsExport exportCheckResults(
    const CheckGrid& grid, const std::filesystem::path& file,
    exporting::ExportFormat format = exporting::ExportFormat::Workbook);

// "已扫状态导出" followed by the day "yyyyMMdd" (GBK).
std::string defaultResultsName(const std::string& day);

}  // namespace korvel::check
