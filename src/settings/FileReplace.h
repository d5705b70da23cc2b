#pragma once
// How the INI writer changes a file on disk: the whole new content is
// written beside the file and moved into its place, so a reader (or a crash)
// sees either the old file or the new one, never a part of it.
#include <filesystem>
#include <optional>
#include <string_view>

#include "files/DiskCalls.h"

namespace korvel::settings {

using files::FileMode;

// The permissions to keep when `file` (which exists) is replaced; none when
// the user may not change it (no write permission, or read-only on Windows).
std::optional<FileMode> writableFileMode(const std::filesystem::path& file);

// Replaces (or creates) `file` with `content`, creating its folder; `mode`
// are the permissions of the new file (0644 when none).
bool replaceFile(const std::filesystem::path& file, std::string_view content,
                 std::optional<FileMode> mode);

}  // namespace korvel::settings
