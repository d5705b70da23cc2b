// flock on "korvel.lock": the kernel drops it when the last descriptor closes,
// so a killed receiver never leaves the folder locked.
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/folders/StorageLock.h"

namespace korvel::platform {
namespace {

class FlockLock final : public StorageLock {
public:
    explicit FlockLock(int fd) : fd_(fd) {}
    ~FlockLock() override { ::close(fd_); }

private:
    int fd_;
};

long readPid(int fd) {
    char buf[32] = {};
    const ssize_t n = ::pread(fd, buf, sizeof buf - 1, 0);
    return n > 0 ? std::strtol(buf, nullptr, 10) : 0;
}

}  // namespace

StorageLockResult lockStorageFolder(const std::filesystem::path& folder) {
    namespace fs = std::filesystem;
    StorageLockResult result;
    std::error_code ec;
    if (!fs::exists(folder, ec) && fs::create_directories(folder, ec))
        fs::permissions(folder, fs::perms::owner_all, ec);
    const fs::path file = folder / "korvel.lock";
    const int fd = ::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0) {
        result.error = file.string() + ": " + std::strerror(errno);
        return result;
    }
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const int why = errno;
        if (why == EWOULDBLOCK) {
            // The holder writes its id right after taking the lock.
            for (int i = 0; i < 50 && result.holderPid == 0; ++i) {
                result.holderPid = readPid(fd);
                if (result.holderPid == 0) ::usleep(10000);
            }
            if (result.holderPid == 0) result.holderPid = -1;
        } else {
            result.error = file.string() + ": " + std::strerror(why);
        }
        ::close(fd);
        return result;
    }
    const std::string pid = std::to_string(static_cast<long>(::getpid())) + "\n";
    if (::ftruncate(fd, 0) != 0 || ::pwrite(fd, pid.data(), pid.size(), 0) < 0) {
        // The lock holds all the same; a second receiver cannot name us.
    }
    result.lock = std::make_unique<FlockLock>(fd);
    return result;
}

}  // namespace korvel::platform
