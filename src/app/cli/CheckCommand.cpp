#include "app/cli/CheckCommand.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>

#include "app/cli/StoredHistory.h"
#include "check/BarcodeList.h"
#include "check/CheckGrid.h"
#include "export/Utf8Path.h"
#include "receiver/HistoryQuery.h"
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

// A text list as the paste takes it: GBK, every line ended by CR LF. Files on
// this system end their lines with LF alone, which the paste would not split.
std::string pasteTextOf(std::string utf8) {
    if (utf8.rfind("\xEF\xBB\xBF", 0) == 0) utf8.erase(0, 3);
    std::string crlf;
    crlf.reserve(utf8.size() + utf8.size() / 8);
    for (size_t i = 0; i < utf8.size(); ++i) {
        if (utf8[i] == '\n' && (i == 0 || utf8[i - 1] != '\r')) crlf += '\r';
        crlf += utf8[i];
    }
    return text::utf8ToGbk(crlf);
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
        pasted = pasteTextOf(std::string(std::istreambuf_iterator<char>(in), {}));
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
    // The day query of the history view (at most its 1000 records, oldest
    // first) fills the set, as it does while the window's tool is open.
    receiver::HistoryCriteria criteria;
    criteria.date = day;
    const auto records = receiver::findHistory(history.store, criteria);
    if (!records) return fail("the records of " + day + " cannot be read");
    for (const store::BarcodeRecord& r : *records) set.add(r.tiaoma, r.time);
    check::refreshCheck(grid, set);

    std::string out;
    for (const auto& fields : check::checkResultFields(grid))
        out += text::gbkToUtf8(fields[0] + "\t" + fields[1] + "\t" + fields[2]) + "\n";
    std::fwrite(out.data(), 1, out.size(), stdout);
    return std::fflush(stdout) == 0 ? 0 : 1;
}

}  // namespace korvel::app
