#pragma once
#include <string>

#include "app/cli/Autostart.h"
#include "app/cli/Options.h"

namespace korvel::app {

// The launch an entry written now should repeat: this run's --storage (made absolute,
// since a login session starts elsewhere) and --port when they were given.
AutostartLaunch autostartLaunch(const Options& options);

// "开机启动" switched on or off for `launch`; an empty string on success, else the
// reason (UTF-8). Where the system keeps it: Autostart_posix.cpp, Autostart_win32.cpp.
std::string setAutostart(bool on, const AutostartLaunch& launch);

// Whether the entry is there now.
bool autostartIsOn();

// Whether this system has a place for the entry at all (the item is offered).
bool autostartOffered();

// `korvel --autostart on|off`: prints nothing and returns 0 on success; 2 for any
// other word; 1 with the reason on standard error when the entry cannot be written
// or removed.
int runAutostartCommand(const std::string& word, const Options& options);

}  // namespace korvel::app
