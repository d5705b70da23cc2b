#include "settings/FileReplace.h"

#include "files/ReplacedFile.h"

namespace korvel::settings {

bool replaceFile(const std::filesystem::path& file, std::string_view content,
                 std::optional<FileMode> mode) {
    std::error_code ec;
    std::filesystem::path folder = file.parent_path();
    if (!folder.empty()) std::filesystem::create_directories(folder, ec);
    if (ec) return false;
    return !files::replaceFile(file, content, mode.value_or(0644));
}

}  // namespace korvel::settings
