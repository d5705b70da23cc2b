#pragma once
// The calls by which a replaced file reaches the disk, one per step. The
// system's by default; a test passes its own to look at the files between
// steps or to make one step fail the way the system would.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace korvel::files {

using FileMode = unsigned;  // permission bits where the system has them

struct DiskResult {
    bool ok = true;
    bool nameTaken = false;  // createNew: a file or folder of that name exists
    std::string reason;      // the system's words when not ok (UTF-8)
};

class DiskCalls {
public:
    virtual ~DiskCalls() = default;
    // Makes `file` empty; fails when the name exists. `mode` sets its
    // permissions; none: what any new file of this user gets.
    virtual DiskResult createNew(const std::filesystem::path& file,
                                 std::optional<FileMode> mode) = 0;
    // `bytes` become the whole content of `file`.
    virtual DiskResult write(const std::filesystem::path& file, std::string_view bytes) = 0;
    // The content of `file` reaches the disk.
    virtual DiskResult flushFile(const std::filesystem::path& file) = 0;
    // `from` takes the name `to`, replacing a file of that name (on Windows
    // through to the disk).
    virtual DiskResult rename(const std::filesystem::path& from,
                              const std::filesystem::path& to) = 0;
    // The names in `folder` reach the disk (POSIX; Windows has done it with the rename).
    virtual DiskResult flushFolder(const std::filesystem::path& folder) = 0;
    virtual void remove(const std::filesystem::path& file) = 0;
};

DiskCalls& systemDiskCalls();

}  // namespace korvel::files
