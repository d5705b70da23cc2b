#include "platform/folders/StorageFolder.h"

#include "platform/folders/DocumentsFolder.h"

namespace korvel::platform {

std::filesystem::path storageFolder(const std::string& override) {
    const std::filesystem::path folder =
        // The option is UTF-8; a plain string would be read in Windows' ANSI code page.
        !override.empty() ? std::filesystem::path(std::u8string(override.begin(), override.end()))
                          : documentsFolder() / "Korvel";
    if (!folder.has_filename()) return folder;  // already ends in a separator
    return folder / "";
}

}  // namespace korvel::platform
