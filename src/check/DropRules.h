#pragma once
// What the check grid takes from a drop: exactly one file, an .xls or .xlsx
// workbook by its extension in any case ("LIST.XLSX" is a workbook too).
// Anything else is refused with "仅支持拖入Excel格式文件".
#include <filesystem>
#include <optional>
#include <vector>

namespace korvel::check {

// The workbook to read, or none when the drop is refused.
std::optional<std::filesystem::path> acceptedDrop(const std::vector<std::filesystem::path>& files);

}  // namespace korvel::check
