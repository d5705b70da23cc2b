// Program entry: picks the window, the headless receiver or a sub-command.
#include <cstdio>
#include <string>
#include <vector>

#include "about/Version.h"
#include "app/cli/Arguments.h"
#include "app/cli/AutostartCommand.h"
#include "app/cli/CallerStreams.h"
#include "app/cli/Commands.h"
#include "app/cli/Options.h"
#ifdef KORVEL_WITH_SPREADSHEETS
#include "check/IsolatedRead.h"
#endif
#ifdef KORVEL_WITH_GUI
#include "app/GuiMain.h"
#endif
#include "app/headless/HeadlessMain.h"
#include "app/headless/PickCommand.h"

using namespace korvel::app;

namespace {

// What the window gets: no command, no --help, --version, --headless, --pick or --autostart.
bool opensWindow(const Command* command, const Options& options) {
    return !command && options.error.empty() && !options.help && !options.version &&
           options.rest.empty() && !options.autostart && !options.pick && !options.headless;
}

}  // namespace

int main(int argc, char** argv) {
#ifdef KORVEL_WITH_SPREADSHEETS
    // The child that reads a dropped workbook list (Windows starts the program again).
    if (argc == 2 && argv[1] == korvel::check::kListReaderCommand)
        return korvel::check::runListReaderChild();
#endif
    std::vector<std::string> args = commandLineArguments(argc, argv);
    const Command* command = args.empty() ? nullptr : findCommand(args[0]);
    if (command) args.erase(args.begin());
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
    if (options.version) {
        std::fputs("korvel " KORVEL_VERSION "\n", stdout);
        return std::fflush(stdout) == 0 && !std::ferror(stdout) ? 0 : 1;
    }
    if (command) return command->run(options.rest, options);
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
