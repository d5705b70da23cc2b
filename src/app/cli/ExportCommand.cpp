#include "app/cli/ExportCommand.h"

#include <cstdio>
#include <optional>

#include "app/cli/StoredHistory.h"
#include "export/RecordExport.h"
#include "export/Utf8Path.h"

namespace korvel::app {
namespace {

int usageError(const std::string& error) {
    std::fprintf(stderr, "korvel export: %s\n\n%s", error.c_str(), usageText().c_str());
    return 2;
}

}  // namespace

int runExportCommand(const std::vector<std::string>& args, const Options& options) {
    std::optional<std::string> day;
    bool all = false;
    std::string out;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& w = args[i];
        const bool hasValue = i + 1 < args.size();
        if (w == "--day" && hasValue) {
            day = args[++i];
            if (!isDayText(*day)) return usageError("--day needs a date as yyyyMMdd");
        } else if (w == "--all") {
            all = true;
        } else if (w == "--out" && hasValue) {
            out = args[++i];
        } else {
            return usageError(w == "--day" || w == "--out" ? w + " needs a value"
                                                           : "unknown argument '" + w + "'");
        }
    }
    if (all == day.has_value()) return usageError("give either --day yyyyMMdd or --all");
    if (out.empty()) return usageError("--out FILE.xlsx or --out FILE.csv is needed");
    const std::optional<exporting::ExportFormat> format =
        exporting::formatOfName(exporting::pathOfUtf8(out));
    if (!format) return usageError("FILE must end in .xlsx (workbook) or .csv (text)");

    StoredHistory history;
    std::string error;
    if (!openStoredHistory(options, history, error)) {
        std::fprintf(stderr, "korvel export: %s\n", error.c_str());
        return 1;
    }
    const exporting::ExportResult result =
        exporting::exportRecords(history.store, {day, exporting::pathOfUtf8(out), *format, false});
    if (!result.ok) {
        std::fprintf(stderr, "korvel export: %s\n", result.error.c_str());
        return 1;
    }
    return 0;
}

}  // namespace korvel::app
