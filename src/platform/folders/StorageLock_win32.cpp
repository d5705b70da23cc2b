// LockFileEx on "korvel.lock": the system drops it when the process ends. The
// locked range lies past the process id written at the start of the file, so
// a second receiver can still read who holds the folder.
#include <windows.h>

#include <cstdlib>
#include <string>

#include "platform/folders/StorageLock.h"

namespace korvel::platform {
namespace {

constexpr DWORD kLockedOffset = 1u << 20;

class FileLock final : public StorageLock {
public:
    explicit FileLock(HANDLE file) : file_(file) {}
    ~FileLock() override {
        OVERLAPPED at{};
        at.Offset = kLockedOffset;
        UnlockFileEx(file_, 0, 1, 0, &at);
        CloseHandle(file_);
    }

private:
    HANDLE file_;
};

std::string utf8(const std::filesystem::path& p) {
    const std::u8string u = p.u8string();
    return std::string(u.begin(), u.end());
}

long readPid(HANDLE file) {
    char buf[32] = {};
    DWORD n = 0;
    OVERLAPPED at{};
    if (!ReadFile(file, buf, sizeof buf - 1, &n, &at)) return 0;
    return n > 0 ? std::strtol(buf, nullptr, 10) : 0;
}

}  // namespace

StorageLockResult lockStorageFolder(const std::filesystem::path& folder) {
    namespace fs = std::filesystem;
    StorageLockResult result;
    std::error_code ec;
    fs::create_directories(folder, ec);
    const fs::path path = folder / "korvel.lock";
    HANDLE file =
        CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                    nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        result.error = "cannot open " + utf8(path) + " (" + std::to_string(GetLastError()) + ")";
        return result;
    }
    OVERLAPPED at{};
    at.Offset = kLockedOffset;
    if (!LockFileEx(file, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &at)) {
        const DWORD why = GetLastError();
        if (why == ERROR_LOCK_VIOLATION || why == ERROR_IO_PENDING) {
            for (int i = 0; i < 50 && result.holderPid == 0; ++i) {
                result.holderPid = readPid(file);
                if (result.holderPid == 0) Sleep(10);
            }
            if (result.holderPid == 0) result.holderPid = -1;
        } else {
            result.error = "cannot lock " + utf8(path) + " (" + std::to_string(why) + ")";
        }
        CloseHandle(file);
        return result;
    }
    const std::string pid = std::to_string(static_cast<long>(GetCurrentProcessId())) + "\r\n";
    DWORD written = 0;
    SetFilePointer(file, 0, nullptr, FILE_BEGIN);
    SetEndOfFile(file);
    OVERLAPPED start{};
    WriteFile(file, pid.data(), static_cast<DWORD>(pid.size()), &written, &start);
    result.lock = std::make_unique<FileLock>(file);
    return result;
}

}  // namespace korvel::platform
