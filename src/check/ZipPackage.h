#pragma once
// Opens a zip package (minizip) by a path with any characters in it: minizip's
// plain open takes a narrow name, which Windows reads in the ANSI code page.
#include <unzip.h>

#include <filesystem>

namespace korvel::check {

// Null when the file cannot be opened as a zip package.
unzFile openZipPackage(const std::filesystem::path& file);

}  // namespace korvel::check
