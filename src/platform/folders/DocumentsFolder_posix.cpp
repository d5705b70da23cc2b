#include <cstdlib>
#include <fstream>

#include "platform/folders/DocumentsFolder.h"

namespace korvel::platform {

// The user's documents folder as the desktop names it: XDG_DOCUMENTS_DIR of
// user-dirs.dirs ("$HOME/..." or an absolute path), else ~/Documents.
std::filesystem::path documentsFolder() {
    const char* homeText = std::getenv("HOME");
    const std::filesystem::path home = homeText && *homeText ? homeText : "/";
    const char* configText = std::getenv("XDG_CONFIG_HOME");
    const std::filesystem::path config =
        configText && *configText ? std::filesystem::path(configText) : home / ".config";
    std::ifstream dirs(config / "user-dirs.dirs");
    std::string line;
    const std::string key = "XDG_DOCUMENTS_DIR=";
    while (std::getline(dirs, line)) {
        if (line.rfind(key, 0) != 0) continue;
        std::string value = line.substr(key.size());
        if (value.size() >= 2 && value.front() == '"' && value.back() == '"')
            value = value.substr(1, value.size() - 2);
        if (value.rfind("$HOME", 0) == 0)
            return home / std::filesystem::path(value.substr(5)).relative_path();
        if (!value.empty() && value.front() == '/') return value;
    }
    return home / "Documents";
}

}  // namespace korvel::platform
