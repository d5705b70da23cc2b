#pragma once
// INI access with the behaviour of the Windows private-profile functions: one key
// read or written per call, straight to the file, no cache. Section and key names
// match without regard to ASCII case (two-byte GBK characters compare exactly);
// values are bytes, passed through without conversion.
#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>

namespace korvel::settings {

// A read value longer than this arrives cut (the profile read buffer's size less
// its terminating zero).
inline constexpr std::size_t kIniValueLimit = 10239;

// The value of `key` in the first section named `section`, trimmed of surrounding
// white space and of one pair of surrounding quotes, cut at kIniValueLimit bytes.
// A missing file, section or key gives `defaultValue` (trailing blanks removed, as
// the profile functions do). Never creates or changes anything.
std::string readIniString(const std::filesystem::path& file, std::string_view section,
                          std::string_view key, std::string_view defaultValue);

// Sets `key` of `section` to `value`: replaces the key's line, or adds the key at
// the end of the section, or adds the section at the end of the file, or creates
// the file (and its folder). Every other line stays byte for byte, and new lines
// take the file's own line end (CR LF for a new file). The file is replaced
// atomically, so a failed write leaves the old file whole. False when the file
// cannot be written (a read-only file included: it is never replaced), or when a
// name or the value would break the file's structure (a line break anywhere, "="
// or a leading "[" or ";" in the key, "]" in the section).
bool writeIniString(const std::filesystem::path& file, std::string_view section,
                    std::string_view key, std::string_view value);

}  // namespace korvel::settings
