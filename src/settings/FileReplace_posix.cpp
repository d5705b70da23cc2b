#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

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

bool writeAll(int fd, std::string_view data) {
    while (!data.empty()) {
        const ssize_t n = ::write(fd, data.data(), data.size());
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        data.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

}  // namespace

std::optional<FileMode> writableFileMode(const fs::path& file) {
    struct stat st {};
    if (::stat(file.c_str(), &st) != 0 || !isWritable(file, st)) return std::nullopt;
    return static_cast<FileMode>(st.st_mode & 07777);
}

bool replaceFile(const fs::path& file, std::string_view content, std::optional<FileMode> mode) {
    std::error_code ec;
    fs::path folder = file.parent_path();
    if (folder.empty()) folder = ".";
    fs::create_directories(folder, ec);
    if (ec) return false;

    std::string tmpl = (folder / ("." + file.filename().string() + ".XXXXXX")).string();
    const int fd = ::mkstemp(tmpl.data());
    if (fd < 0) return false;
    bool ok = writeAll(fd, content);
    ok = ok && ::fchmod(fd, static_cast<mode_t>(mode.value_or(0644))) == 0;
    ok = ok && ::fsync(fd) == 0;
    ok = (::close(fd) == 0) && ok;
    ok = ok && ::rename(tmpl.c_str(), file.c_str()) == 0;
    if (!ok) {
        ::unlink(tmpl.c_str());
        return false;
    }
    const int dirFd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY);
    if (dirFd >= 0) {
        ::fsync(dirFd);  // makes the rename itself durable; a failure here loses nothing
        ::close(dirFd);
    }
    return true;
}

}  // namespace korvel::settings
