#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "files/DiskCalls.h"

namespace korvel::files {
namespace {

DiskResult failed() {
    DiskResult r;
    r.ok = false;
    r.nameTaken = errno == EEXIST;
    r.reason = std::strerror(errno);
    return r;
}

// Closes `fd`; a failed close is a failed step (NFS reports write errors there).
DiskResult closing(int fd, DiskResult result) {
    if (::close(fd) != 0 && result.ok) return failed();
    return result;
}

class SystemDisk : public DiskCalls {
public:
    DiskResult createNew(const std::filesystem::path& file, std::optional<FileMode> mode) override {
        // 0666 under the umask is the mode any new file of this user gets.
        const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0) return failed();
        if (mode && ::fchmod(fd, static_cast<mode_t>(*mode)) != 0) return closing(fd, failed());
        return closing(fd, {});
    }

    DiskResult write(const std::filesystem::path& file, std::string_view bytes) override {
        const int fd = ::open(file.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
        if (fd < 0) return failed();
        while (!bytes.empty()) {
            const ssize_t n = ::write(fd, bytes.data(), bytes.size());
            if (n < 0) {
                if (errno == EINTR) continue;
                return closing(fd, failed());
            }
            bytes.remove_prefix(static_cast<std::size_t>(n));
        }
        return closing(fd, {});
    }

    DiskResult flushFile(const std::filesystem::path& file) override {
        // fsync reaches the file's data whichever descriptor asks.
        const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0) return failed();
        if (::fsync(fd) != 0) return closing(fd, failed());
        return closing(fd, {});
    }

    DiskResult rename(const std::filesystem::path& from, const std::filesystem::path& to) override {
        if (::rename(from.c_str(), to.c_str()) != 0) return failed();
        return {};
    }

    DiskResult flushFolder(const std::filesystem::path& folder) override {
        const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (fd < 0) return failed();
        if (::fsync(fd) != 0) return closing(fd, failed());
        return closing(fd, {});
    }

    void remove(const std::filesystem::path& file) override { ::unlink(file.c_str()); }
};

}  // namespace

DiskCalls& systemDiskCalls() {
    static SystemDisk disk;
    return disk;
}

}  // namespace korvel::files
