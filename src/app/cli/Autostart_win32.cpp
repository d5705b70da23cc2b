#include "app/cli/Autostart.h"

namespace korvel::app {

// Windows starts programs at login from the Startup folder or the Run key, not from
// XDG entries; until that is built the option is not offered there.
std::optional<std::filesystem::path> autostartFile() { return std::nullopt; }

}  // namespace korvel::app
