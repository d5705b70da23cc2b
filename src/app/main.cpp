// Program entry: picks the window, the headless receiver or a sub-command.
#include <cstdio>
#include <string>
#include <vector>

#include "app/cli/Arguments.h"
#include "app/cli/AutostartCommand.h"
#include "app/cli/CallerStreams.h"
#ifdef KORVEL_WITH_SPREADSHEETS
#include "app/cli/CheckCommand.h"
#include "app/cli/ExportCommand.h"
#include "check/IsolatedRead.h"
#endif
#include "app/cli/HistoryCommand.h"
#include "app/cli/Options.h"
#include "app/cli/QrCommand.h"
#ifdef KORVEL_WITH_OUTPUT_RULES
#include "app/cli/RulesCommand.h"
#endif
#ifdef KORVEL_WITH_GUI
#include "app/GuiMain.h"
#endif
#include "app/headless/HeadlessMain.h"
#include "app/headless/PickCommand.h"

using namespace korvel::app;

namespace {

// What the window gets: no command, no --help, --headless, --pick or --autostart.
bool opensWindow(const std::string& command, const Options& options) {
    return command.empty() && options.error.empty() && !options.help && options.rest.empty() &&
           !options.autostart && !options.pick && !options.headless;
}

}  // namespace

int main(int argc, char** argv) {
#ifdef KORVEL_WITH_SPREADSHEETS
    // The child that reads a dropped workbook list (Windows starts the program again).
    if (argc == 2 && argv[1] == korvel::check::kListReaderCommand)
        return korvel::check::runListReaderChild();
#endif
    std::vector<std::string> args = commandLineArguments(argc, argv);
    std::string command;
    if (!args.empty() && (args[0] == "qr" || args[0] == "history" || args[0] == "export" ||
                          args[0] == "check" || args[0] == "rules")) {
        command = args[0];
        args.erase(args.begin());
    }
    Options options = parseOptions(args);
    if (!opensWindow(command, options)) useCallerStreams();
    if (!options.error.empty()) {
        std::fprintf(stderr, "korvel: %s\n\n%s", options.error.c_str(), usageText().c_str());
        return 2;
    }
    if (options.help) {
        std::fputs(usageText().c_str(), stdout);
        return 0;
    }
    if (command == "qr") return runQrCommand(options.rest, options);
    if (command == "history") return runHistoryCommand(options.rest, options);
#ifdef KORVEL_WITH_OUTPUT_RULES
    if (command == "rules") return runRulesCommand(options.rest, options);
#else
    if (command == "rules") {
        std::fprintf(stderr, "korvel rules: not available in this build (no RE2)\n");
        return 2;
    }
#endif
#ifdef KORVEL_WITH_SPREADSHEETS
    if (command == "export") return runExportCommand(options.rest, options);
    if (command == "check") return runCheckCommand(options.rest, options);
#else
    if (command == "export" || command == "check") {
        // The workbook libraries (libxlsxwriter, freexl, minizip, expat) are not
        // there for this platform; nothing is faked in their place.
        std::fprintf(stderr, "korvel %s: not available in this build\n", command.c_str());
        return 2;
    }
#endif
    if (!options.rest.empty()) {
        std::fprintf(stderr, "korvel: unknown argument '%s'\n\n%s", options.rest[0].c_str(),
                     usageText().c_str());
        return 2;
    }
    if (options.autostart) return runAutostartCommand(*options.autostart, options);
    if (options.pick) return runPick(options);
    if (options.headless) return runHeadless(options);
#ifdef KORVEL_WITH_GUI
    return runGui(argc, argv, options);
#else
    (void)argc;
    useCallerStreams();
    std::fprintf(stderr, "korvel: this build has no window; start it with --headless\n");
    return 2;
#endif
}
