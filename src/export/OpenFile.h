#pragma once
// fopen for a path, whatever its characters (the wide call on Windows).
#include <cstdio>
#include <filesystem>

namespace korvel::exporting {

std::FILE* openFile(const std::filesystem::path& file, const char* mode);

}  // namespace korvel::exporting
