#include "app/cli/Commands.h"

#include <cstdio>

#include "app/cli/HistoryCommand.h"
#include "app/cli/QrCommand.h"
#ifdef KORVEL_WITH_SPREADSHEETS
#include "app/cli/CheckCommand.h"
#include "app/cli/ExportCommand.h"
#endif
#ifdef KORVEL_WITH_OUTPUT_RULES
#include "app/cli/RulesCommand.h"
#endif

namespace korvel::app {

namespace {

#ifndef KORVEL_WITH_SPREADSHEETS
// The workbook libraries (libxlsxwriter, freexl, minizip, expat) are not there for
// this platform; nothing is faked in their place.
int exportLeftOut(const std::vector<std::string>&, const Options&) {
    std::fprintf(stderr, "korvel export: not available in this build\n");
    return 2;
}
int checkLeftOut(const std::vector<std::string>&, const Options&) {
    std::fprintf(stderr, "korvel check: not available in this build\n");
    return 2;
}
#endif
#ifndef KORVEL_WITH_OUTPUT_RULES
int rulesLeftOut(const std::vector<std::string>&, const Options&) {
    std::fprintf(stderr, "korvel rules: not available in this build (no RE2)\n");
    return 2;
}
#endif

constexpr Command kCommands[] = {
    {"qr", runQrCommand},            // a QR picture of a text or the connection code
    {"history", runHistoryCommand},  // the history panel's records as text
#ifdef KORVEL_WITH_SPREADSHEETS
    {"export", runExportCommand},  // a day or all records to a workbook or CSV file
    {"check", runCheckCommand},    // which barcodes of a list were scanned that day
#else
    {"export", exportLeftOut},  // left out of this build
    {"check", checkLeftOut},    // left out of this build
#endif
#ifdef KORVEL_WITH_OUTPUT_RULES
    {"rules", runRulesCommand},  // the output rules in rules.txt
#else
    {"rules", rulesLeftOut},    // left out of this build
#endif
};

}  // namespace

std::span<const Command> commands() { return kCommands; }

const Command* findCommand(std::string_view name) {
    for (const Command& c : kCommands)
        if (c.name == name) return &c;
    return nullptr;
}

}  // namespace korvel::app
