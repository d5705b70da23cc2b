#pragma once
// Where the program keeps config.ini and data/content.db.
#include <filesystem>
#include <string>

namespace korvel::platform {

// `override` (the --storage option) when it is not empty, else the user's
// documents folder followed by "Korvel/". Always ends in a separator; never
// created here (the history store creates it with its data folder).
std::filesystem::path storageFolder(const std::string& override = {});

}  // namespace korvel::platform
