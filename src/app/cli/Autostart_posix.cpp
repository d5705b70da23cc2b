#include <cstdlib>

#include "app/cli/Autostart.h"
#include "app/cli/AutostartCommand.h"

namespace korvel::app {

std::optional<std::filesystem::path> autostartFile() {
    std::filesystem::path file =
        autostartFilePath(std::getenv("XDG_CONFIG_HOME"), std::getenv("HOME"));
    if (file.empty()) return std::nullopt;
    return file;
}

std::string setAutostart(bool on, const AutostartLaunch& launch) {
    const std::optional<std::filesystem::path> file = autostartFile();
    if (!file) return "no autostart folder here (XDG_CONFIG_HOME and HOME unset or relative)";
    return on ? writeAutostartEntry(*file, launch) : removeAutostartEntry(*file);
}

bool autostartIsOn() {
    const std::optional<std::filesystem::path> file = autostartFile();
    return file && autostartEntryExists(*file);
}

bool autostartOffered() { return autostartFile().has_value(); }

}  // namespace korvel::app
