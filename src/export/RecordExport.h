#pragma once
// Writing stored records to a file: the records of one day or all of them,
// oldest first, as a workbook (.xlsx) or as GBK comma-separated text. The file
// appears under its name only when it was written completely.
//
// Workbook: header "序号","日期","时间","条码", then n, date, time, barcode per
// record, every cell text. Text: the same header line, then n, date, time and
// the barcode as ="…" (a formula that yields the text, so spreadsheets keep
// leading zeros), GBK, CR LF, no byte-order mark; a cell is quoted only where
// its text would otherwise not read back as itself (CsvCell.h).
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "store/HistoryStore.h"

namespace korvel::exporting {

enum class ExportFormat { Workbook, Text };

// The format a file name asks for by its extension (".xlsx" or ".csv", in any
// case); none for anything else.
std::optional<ExportFormat> formatOfName(const std::filesystem::path& file);

// The file an export writes and its format, from a save dialog's answer: a
// typed ".xlsx" or ".csv" decides over the type chosen in the dialog; any
// other name (".xls" too) gets the chosen type's extension appended, so that
// a file's bytes never disagree with its name ("list.xls" gives
// "list.xls.xlsx").
struct ExportTarget {
    std::filesystem::path file;
    ExportFormat format = ExportFormat::Workbook;
};
ExportTarget exportTarget(const std::filesystem::path& chosen, ExportFormat chosenType);

// The name a save dialog offers: the day "yyyyMMdd", or "PC端所有记录" (GBK).
std::string defaultExportName(const std::optional<std::string>& day);

// Where the text layout goes when a workbook cannot be written: the chosen
// name with ".csv" appended ("abc.xlsx" gives "abc.xlsx.csv").
std::filesystem::path textFallbackPath(const std::filesystem::path& chosen);

// Told how far an export has come: `total` once before the first record, then
// the number of records written now and then and at the end. Runs on the
// exporting thread; a window lets its events run here.
struct ExportProgress {
    std::function<void(int64_t total)> begin;
    std::function<void(int64_t done)> advance;
};

struct ExportRequest {
    std::optional<std::string> day;  // "yyyyMMdd"; empty: every record
    std::filesystem::path file;      // the chosen name
    ExportFormat format = ExportFormat::Workbook;
    // When the workbook cannot be written, write the text layout to
    // textFallbackPath(file) instead (the window does; the command line does not).
    bool textFallback = false;
};

struct ExportResult {
    bool ok = false;
    std::filesystem::path written;  // the file that now holds the records
    bool fellBack = false;          // the workbook failed and the text layout was written
    std::string workbookError;      // why the workbook failed (UTF-8), when it did
    std::string error;              // why nothing was written (UTF-8), when !ok
};

// Writes the records; nothing is left under a name unless it was written whole.
ExportResult exportRecords(store::HistoryStore& store, const ExportRequest& request,
                           const ExportProgress& progress = {});

}  // namespace korvel::exporting
