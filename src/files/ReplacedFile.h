#pragma once
// A file that appears under its name only when complete: it is written under a
// temporary name in the same folder, flushed to the disk and renamed over the
// target, and the folder is flushed after it. A failure at any step, or an
// object dropped without commit(), leaves the target as it was (absent, or the
// old file) and removes the temporary file.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "files/DiskCalls.h"

namespace korvel::files {

enum class ReplaceStep { Create, Write, Flush, Rename };

struct ReplaceFailure {
    ReplaceStep step;    // Create: nothing was made; later steps: the target is untouched
    std::string reason;  // the system's words (UTF-8)
};

class ReplacedFile {
public:
    // Creates the temporary file beside `target` with `mode` (none: a new
    // file's default); ok() tells whether it could.
    explicit ReplacedFile(std::filesystem::path target, std::optional<FileMode> mode = std::nullopt,
                          DiskCalls& disk = systemDiskCalls());
    ~ReplacedFile();
    ReplacedFile(const ReplacedFile&) = delete;
    ReplacedFile& operator=(const ReplacedFile&) = delete;

    bool ok() const { return !failure_; }
    const std::optional<ReplaceFailure>& failure() const { return failure_; }
    // Where a writer that opens files by name puts the content (it closes it before commit()).
    const std::filesystem::path& tempPath() const { return temp_; }
    const std::filesystem::path& target() const { return target_; }

    // Writes `content` as the whole temporary file.
    bool write(std::string_view content);
    // Flushes the temporary file to the disk and renames it to the target,
    // replacing a file of that name. False (with failure()) when either fails.
    bool commit();

private:
    bool fail(ReplaceStep step, const DiskResult& result);

    DiskCalls& disk_;
    std::filesystem::path target_;
    std::filesystem::path temp_;
    std::optional<ReplaceFailure> failure_;
    bool committed_ = false;
};

// Replaces (or creates) `target` with `content` in one go; none when it worked.
std::optional<ReplaceFailure> replaceFile(const std::filesystem::path& target,
                                          std::string_view content,
                                          std::optional<FileMode> mode = std::nullopt,
                                          DiskCalls& disk = systemDiskCalls());

}  // namespace korvel::files
