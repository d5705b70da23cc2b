#include <windows.h>

#include "settings/FileReplace.h"

namespace korvel::settings {
namespace fs = std::filesystem;

std::optional<FileMode> writableFileMode(const fs::path& file) {
    const DWORD attributes = GetFileAttributesW(file.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_READONLY))
        return std::nullopt;
    return FileMode{0};
}

}  // namespace korvel::settings
