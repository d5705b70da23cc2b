#pragma once
// One receiver per storage folder: a lock on a file in the folder, held by
// the system for as long as the process lives (released when it ends, however
// it ends), so a second receiver on the same history cannot start.
#include <filesystem>
#include <memory>
#include <string>

namespace korvel::platform {

class StorageLock {
public:
    virtual ~StorageLock() = default;
};

struct StorageLockResult {
    std::unique_ptr<StorageLock> lock;  // held; null when the folder could not be locked
    long holderPid = 0;                 // the process that holds the folder, when known
    std::string error;                  // why not, when no process holds it (UTF-8)
};

// Creates the folder (the owner's only) when missing, then takes the lock on
// its "korvel.lock" and writes this process's id into it.
StorageLockResult lockStorageFolder(const std::filesystem::path& folder);

}  // namespace korvel::platform
