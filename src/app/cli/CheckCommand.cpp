#include "app/cli/CheckCommand.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>

#include "app/cli/StoredHistory.h"
#include "check/BarcodeList.h"
#include "check/CheckGrid.h"
#include "check/DayScans.h"
#include "check/TextList.h"
#include "export/Utf8Path.h"
#include "text/Gbk.h"

namespace korvel::app {
namespace {

int usageError(const std::string& error) {
    std::fprintf(stderr, "korvel check: %s\n\n%s", error.c_str(), usageText().c_str());
    return 2;
}

int fail(const std::string& error) {
    std::fprintf(stderr, "korvel check: %s\n", error.c_str());
    return 1;
}

}  // namespace

int runCheckCommand(const std::vector<std::string>& args, const Options& options) {
    std::string list, day;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& w = args[i];
        if (w == "--day") {
            if (i + 1 >= args.size()) return usageError("--day needs a date as yyyyMMdd");
            day = args[++i];
            if (!isDayText(day)) return usageError("--day needs a date as yyyyMMdd");
        } else if (w.size() > 1 && w[0] == '-') {
            return usageError("unknown option '" + w + "'");
        } else if (!list.empty()) {
            return usageError("only one LIST is taken");
        } else {
            list = w;
        }
    }
    if (list.empty()) return usageError("LIST is needed");
    if (day.empty()) return usageError("--day yyyyMMdd is needed");

    std::string pasted;
    const std::filesystem::path listFile = exporting::pathOfUtf8(list);
    if (check::listKindOf(listFile) == check::ListKind::Other) {
        std::ifstream in(listFile, std::ios::binary);
        if (!in) return fail("cannot read " + list + ": " + std::strerror(errno));
        pasted = check::textListAsGbk(std::string(std::istreambuf_iterator<char>(in), {}));
    } else {
        const check::BarcodeList read = check::readBarcodeList(listFile);
        if (!read.ok) return fail(read.error);
        pasted = check::joinForPaste(read.barcodes);
    }

    StoredHistory history;
    std::string error;
    if (!openStoredHistory(options, history, error)) return fail(error);
    check::CheckGrid grid;
    check::ScannedSet set;
    check::pasteBarcodes(grid, set, nullptr, pasted);
    // Every record of the day, as the window's tool counts them.
    if (!check::addScansOfDay(history.store, day, set))
        return fail("the records of " + day + " cannot be read");
    check::refreshCheck(grid, set);

    std::string out;
    for (const auto& fields : check::checkResultFields(grid))
        out += text::gbkToUtf8(fields[0] + "\t" + fields[1] + "\t" + fields[2]) + "\n";
    std::fwrite(out.data(), 1, out.size(), stdout);
    return std::fflush(stdout) == 0 ? 0 : 1;
}

}  // namespace korvel::app
