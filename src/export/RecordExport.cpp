#include "export/RecordExport.h"

#include <algorithm>
#include <cctype>

#include "export/CsvCell.h"
#include "export/ExportFailure.h"
#include "export/ExportTexts.h"
#include "export/ReplacedFile.h"
#include "export/TextFileWriter.h"
#include "export/Utf8Path.h"
#include "export/WorkbookWriter.h"

namespace korvel::exporting {
namespace {

// A window repaints its bar and serves phones at each advance; more often
// than this costs more than the rows.
constexpr int64_t kRowsPerAdvance = 256;

std::string lowerExtension(const std::filesystem::path& file) {
    std::string ext = utf8Of(file.extension());
    std::transform(ext.begin(), ext.end(), ext.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return ext;
}

class Counter {
public:
    explicit Counter(const ExportProgress& progress) : progress_(progress) {}
    void begin(int64_t total) {
        if (progress_.begin) progress_.begin(total);
    }
    void step() {
        ++done_;
        if (progress_.advance && done_ % kRowsPerAdvance == 0) progress_.advance(done_);
    }
    void end() {
        if (progress_.advance && done_ % kRowsPerAdvance != 0) progress_.advance(done_);
    }
    int64_t done() const { return done_; }

private:
    const ExportProgress& progress_;
    int64_t done_ = 0;
};

// How writing one file ended: the history could not be read, or the file
// could not be written (the system's reason), or neither.
struct Written {
    bool historyFailed = false;
    std::optional<std::string> fileFailure;
};

Written fileFailed(const std::string& reason) { return {false, reason}; }

template <typename Writer, typename Row>
Written writeAll(store::HistoryStore& store, const std::optional<std::string>& day, Writer& writer,
                 const ExportProgress& progress, Row&& row) {
    Counter counter(progress);
    counter.begin(store.countRecords(day));
    const auto end = store.forEachRecord(day, [&](const store::BarcodeRecord& r) {
        if (!row(counter.done() + 1, r)) return false;
        counter.step();
        return true;
    });
    counter.end();
    const bool closed = writer.close();
    if (end == store::HistoryStore::WalkEnd::Failed) return {true, std::nullopt};
    if (!closed || end == store::HistoryStore::WalkEnd::Stopped) return fileFailed(writer.error());
    return {};
}

Written writeWorkbook(store::HistoryStore& store, const std::optional<std::string>& day,
                      const std::filesystem::path& file, const ExportProgress& progress) {
    std::vector<std::string> header;
    for (int c = 0; c < 4; ++c) header.push_back(texts::recordHeader(c));
    WorkbookWriter writer(file, header);
    if (!writer.error().empty()) return fileFailed(writer.error());
    std::string n;
    return writeAll(store, day, writer, progress,
                    [&](int64_t index, const store::BarcodeRecord& r) {
                        n = std::to_string(index);
                        return writer.addRow({n, r.date, r.time, r.tiaoma});
                    });
}

Written writeText(store::HistoryStore& store, const std::optional<std::string>& day,
                  const std::filesystem::path& file, const ExportProgress& progress) {
    TextFileWriter writer(file);
    if (!writer.error().empty()) return fileFailed(writer.error());
    writer.writeLine({texts::recordHeader(0), texts::recordHeader(1), texts::recordHeader(2),
                      texts::recordHeader(3)});
    std::string n, date, time, barcode;
    return writeAll(store, day, writer, progress,
                    [&](int64_t index, const store::BarcodeRecord& r) {
                        n = std::to_string(index);
                        date.clear();
                        appendPlainCell(date, r.date);
                        time.clear();
                        appendPlainCell(time, r.time);
                        barcode.clear();
                        appendTextFormulaCell(barcode, r.tiaoma);
                        return writer.writeLine({n, date, time, barcode});
                    });
}

// Writes one format under a temporary name and renames it; the error (named
// by the chosen file, never the temporary one) or empty.
std::string writeReplacing(store::HistoryStore& store, const std::optional<std::string>& day,
                           const std::filesystem::path& file, ExportFormat format,
                           const ExportProgress& progress, bool& historyFailed) {
    ReplacedFile target(file);
    if (!target.ok()) return target.error();
    const Written written = format == ExportFormat::Workbook
                                ? writeWorkbook(store, day, target.tempPath(), progress)
                                : writeText(store, day, target.tempPath(), progress);
    historyFailed = written.historyFailed;
    if (historyFailed) return cannotReadHistory({});
    if (written.fileFailure) return cannotWriteFile(file, *written.fileFailure);
    if (!target.commit()) return target.error();
    return {};
}

}  // namespace

std::optional<ExportFormat> formatOfName(const std::filesystem::path& file) {
    const std::string ext = lowerExtension(file);
    if (ext == ".xlsx") return ExportFormat::Workbook;
    if (ext == ".csv") return ExportFormat::Text;
    return std::nullopt;
}

ExportTarget exportTarget(const std::filesystem::path& chosen, ExportFormat chosenType) {
    if (const std::optional<ExportFormat> typed = formatOfName(chosen)) return {chosen, *typed};
    std::filesystem::path file = chosen;
    file += chosenType == ExportFormat::Text ? ".csv" : ".xlsx";
    return {file, chosenType};
}

std::string defaultExportName(const std::optional<std::string>& day) {
    return day ? *day : texts::allRecordsName();
}

std::filesystem::path textFallbackPath(const std::filesystem::path& chosen) {
    std::filesystem::path out = chosen;
    out += ".csv";
    return out;
}

ExportResult exportRecords(store::HistoryStore& store, const ExportRequest& request,
                           const ExportProgress& progress) {
    ExportResult result;
    bool historyFailed = false;
    std::string error =
        writeReplacing(store, request.day, request.file, request.format, progress, historyFailed);
    if (error.empty()) {
        result.ok = true;
        result.written = request.file;
        return result;
    }
    // A history that cannot be read fails in any format.
    if (request.format != ExportFormat::Workbook || !request.textFallback || historyFailed) {
        result.error = error;
        return result;
    }
    result.workbookError = error;
    const std::filesystem::path fallback = textFallbackPath(request.file);
    error =
        writeReplacing(store, request.day, fallback, ExportFormat::Text, progress, historyFailed);
    if (!error.empty()) {
        result.error = error;
        return result;
    }
    result.ok = result.fellBack = true;
    result.written = fallback;
    return result;
}

}  // namespace korvel::exporting
