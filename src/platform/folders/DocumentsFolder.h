#pragma once
// The user's documents folder as this system names it (not created here).
#include <filesystem>

namespace korvel::platform {

std::filesystem::path documentsFolder();

}  // namespace korvel::platform
