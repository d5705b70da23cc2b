#include "app/cli/AutostartCommand.h"

#include <cstdio>
#include <system_error>

namespace korvel::app {

AutostartLaunch autostartLaunch(const Options& options) {
    AutostartLaunch launch;
    launch.port = options.port;
    if (!options.storage.empty()) {
        std::error_code ec;
        std::filesystem::path absolute = std::filesystem::absolute(options.storage, ec);
        launch.storage = (ec ? std::filesystem::path(options.storage) : absolute).string();
    }
    return launch;
}

int runAutostartCommand(const std::string& word, const Options& options) {
    if (word != "on" && word != "off") {
        std::fprintf(stderr, "korvel: --autostart takes on or off, not '%s'\n", word.c_str());
        return 2;
    }
    const std::string error = setAutostart(word == "on", autostartLaunch(options));
    if (!error.empty()) {
        std::fprintf(stderr, "korvel --autostart %s: %s\n", word.c_str(), error.c_str());
        return 1;
    }
    return 0;
}

}  // namespace korvel::app
