#pragma once
// Paths and UTF-8 text. Names here are UTF-8 everywhere (arguments, messages,
// libraries that take char*); a std::filesystem::path made from a plain
// std::string, or its string(), would use the ANSI code page on Windows and
// lose every character that page lacks.
#include <filesystem>
#include <string>
#include <string_view>

namespace korvel::exporting {

inline std::filesystem::path pathOfUtf8(std::string_view utf8) {
    return std::filesystem::path(std::u8string(utf8.begin(), utf8.end()));
}

inline std::string utf8Of(const std::filesystem::path& path) {
    const std::u8string u8 = path.u8string();
    return std::string(u8.begin(), u8.end());
}

}  // namespace korvel::exporting
