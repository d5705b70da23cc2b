#include "check/CheckResultsExport.h"

#include "check/CheckTexts.h"
#include "export/CsvCell.h"
#include "export/ExportFailure.h"
#include "export/RecordExport.h"
#include "export/ReplacedFile.h"
#include "export/TextFileWriter.h"
#include "export/WorkbookWriter.h"

namespace korvel::check {
namespace {

std::string writeWorkbook(const CheckGrid& grid, const std::filesystem::path& file) {
    exporting::ReplacedFile target(file);
    if (!target.ok()) return target.error();
    std::vector<std::string> header;
    for (int c = 0; c < kCheckColumns; ++c) header.push_back(texts::header(c));
    exporting::WorkbookWriter writer(target.tempPath(), header);
    for (size_t r = 1; r < grid.rows.size(); ++r) {
        const CheckRow& row = grid.rows[r];
        if (!writer.addRow({row[0], row[1], row[2], row[3]})) break;
    }
    if (!writer.close()) return exporting::cannotWriteFile(file, writer.error());
    return target.commit() ? std::string() : target.error();
}

std::string writeText(const CheckGrid& grid, const std::filesystem::path& file) {
    exporting::ReplacedFile target(file);
    if (!target.ok()) return target.error();
    exporting::TextFileWriter writer(target.tempPath());
    writer.writeLine({texts::header(0), texts::header(1), texts::header(2), texts::header(3)});
    std::string n, barcode, status, remark;
    for (size_t r = 1; r < grid.rows.size(); ++r) {
        const CheckRow& row = grid.rows[r];
        std::string* cells[] = {&n, &barcode, &status, &remark};
        for (size_t c = 0; c < 4; ++c) {
            cells[c]->clear();
            if (c == 1)
                exporting::appendTextFormulaCell(barcode, row[1]);
            else
                exporting::appendPlainCell(*cells[c], row[c]);
        }
        if (!writer.writeLine({n, barcode, status, remark})) break;
    }
    if (!writer.close()) return exporting::cannotWriteFile(file, writer.error());
    return target.commit() ? std::string() : target.error();
}

}  // namespace

ResultsExport exportCheckResults(const CheckGrid& grid, const std::filesystem::path& file,
                                 exporting::ExportFormat format) {
    ResultsExport result;
    if (format == exporting::ExportFormat::Text) {
        result.error = writeText(grid, file);
        result.ok = result.error.empty();
        if (result.ok) result.written = file;
        return result;
    }
    std::string error = writeWorkbook(grid, file);
    if (error.empty()) {
        result.ok = true;
        result.written = file;
        return result;
    }
    const std::filesystem::path fallback = exporting::textFallbackPath(file);
    error = writeText(grid, fallback);
    if (!error.empty()) {
        result.error = error;
        return result;
    }
    result.ok = result.fellBack = true;
    result.written = fallback;
    return result;
}

std::string defaultResultsName(const std::string& day) { return texts::resultsName() + day; }

}  // namespace korvel::check
