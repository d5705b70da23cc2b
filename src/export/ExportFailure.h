#pragma once
// Why an export failed, as the "导出失败" box shows it (UTF-8): our own words,
// then the name the user chose (never the temporary file written first),
// then the system's reason on a line of its own.
#include <filesystem>
#include <string>

namespace korvel::exporting {

std::string cannotCreateFile(const std::filesystem::path& chosen, const std::string& reason);
std::string cannotWriteFile(const std::filesystem::path& chosen, const std::string& reason);
std::string cannotReadHistory(const std::string& reason);

}  // namespace korvel::exporting
