#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "settings/FileReplace.h"

namespace korvel::settings {
namespace fs = std::filesystem;

namespace {

// Whether the user lets the file be changed. Replacing it only needs the
// folder to be writable, so this is asked of the file itself; a file without
// any write bit counts as read-only even for a user whom access() lets write
// anything, as a read-only file stops every writer on Windows.
bool isWritable(const fs::path& file, const struct stat& st) {
    return (st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) != 0 &&
           ::faccessat(AT_FDCWD, file.c_str(), W_OK, AT_EACCESS) == 0;
}

}  // namespace

std::optional<FileMode> writableFileMode(const fs::path& file) {
    struct stat st {};
    if (::stat(file.c_str(), &st) != 0 || !isWritable(file, st)) return std::nullopt;
    return static_cast<FileMode>(st.st_mode & 07777);
}

}  // namespace korvel::settings
