#include <cstdlib>

#include "app/cli/Autostart.h"

namespace korvel::app {

std::optional<std::filesystem::path> autostartFile() {
    std::filesystem::path file =
        autostartFilePath(std::getenv("XDG_CONFIG_HOME"), std::getenv("HOME"));
    if (file.empty()) return std::nullopt;
    return file;
}

}  // namespace korvel::app
