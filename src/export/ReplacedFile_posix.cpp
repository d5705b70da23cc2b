#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <system_error>

#include "export/ExportFailure.h"
#include "export/ReplacedFile.h"

namespace korvel::exporting {
namespace {

// mkstemp makes the file readable by its owner only; an exported file should
// get the mode any new file of this user gets. The mask is read, not set,
// so other threads creating files meanwhile are not affected.
mode_t newFileMode() {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);) {
        if (line.rfind("Umask:", 0) == 0)
            return static_cast<mode_t>(0666 & ~std::stoul(line.substr(6), nullptr, 8));
    }
    return 0644;
}

}  // namespace

ReplacedFile::ReplacedFile(std::filesystem::path target) : target_(std::move(target)) {
    std::filesystem::path folder = target_.parent_path();
    if (folder.empty()) folder = ".";
    std::string name = ".";
    name += target_.filename().string();
    name += ".XXXXXX";
    std::string pattern = (folder / name).string();
    const int fd = ::mkstemp(pattern.data());
    if (fd < 0) {
        error_ = cannotCreateFile(target_, std::strerror(errno));
        return;
    }
    ::fchmod(fd, newFileMode());
    ::close(fd);
    temp_ = pattern;
}

ReplacedFile::~ReplacedFile() {
    if (!committed_ && !temp_.empty()) ::unlink(temp_.c_str());
}

bool ReplacedFile::commit() {
    if (!ok()) return false;
    // The writer closed the file; its bytes reach the disk before the name
    // points at them, so a crash never leaves a short file under the name.
    const int fd = ::open(temp_.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0 || ::fsync(fd) != 0) {
        error_ = cannotWriteFile(target_, std::strerror(errno));
        if (fd >= 0) ::close(fd);
        return false;
    }
    ::close(fd);
    if (::rename(temp_.c_str(), target_.c_str()) != 0) {
        error_ = cannotWriteFile(target_, std::strerror(errno));
        return false;
    }
    committed_ = true;
    return true;
}

}  // namespace korvel::exporting
