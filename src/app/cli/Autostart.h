#pragma once
// "开机启动": an entry that starts the window hidden in the tray at login: an XDG
// autostart file, or on Windows the per-user Run key. The entry is the whole state:
// the program keeps nothing else about it.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace korvel::app {

// What the entry starts: `korvel --tray`, plus the running program's --storage
// (absolute) and --port when they were given.
struct AutostartLaunch {
    std::string storage;  // empty: the default storage folder
    std::optional<int> port;
};

// $XDG_CONFIG_HOME/autostart/korvel.desktop, or ~/.config/... when XDG_CONFIG_HOME is
// unset, empty or relative (the base directory rules ignore a relative one). Empty
// when HOME is needed and unset or relative as well.
std::filesystem::path autostartFilePath(const char* xdgConfigHome, const char* home);

// The same from this process's environment; none where the system has no XDG autostart.
std::optional<std::filesystem::path> autostartFile();

// One argument of an Exec line: quoted and escaped by the desktop entry rules when it
// holds a reserved character, with '%' doubled.
std::string desktopExecArgument(std::string_view argument);

// The entry's text (UTF-8). Empty when the storage folder's name is not UTF-8: a
// desktop entry cannot name it, and a wrong name would start a receiver elsewhere.
std::string autostartEntryText(const AutostartLaunch& launch);

// Each returns an empty string on success, else the reason (UTF-8).
// Writes a new file beside the entry and renames it over, creating the folder.
std::string writeAutostartEntry(const std::filesystem::path& file, const AutostartLaunch& launch);
// Removing an entry that is not there succeeds.
std::string removeAutostartEntry(const std::filesystem::path& file);
bool autostartEntryExists(const std::filesystem::path& file);

}  // namespace korvel::app
