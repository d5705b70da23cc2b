#pragma once
// A file that appears under its name only when complete: it is written under a
// temporary name in the same folder and renamed over the target at the end. A
// failure at any step, or an object dropped without commit(), leaves the target
// as it was (absent, or the old file) and removes the temporary file.
#include <filesystem>
#include <string>

#include "files/ReplacedFile.h"

namespace korvel::exporting {

class ReplacedFile {
public:
    // Creates the temporary file beside `target`; ok() tells whether it could.
    explicit ReplacedFile(std::filesystem::path target) : file_(std::move(target)) {
        noteFailure();
    }
    ReplacedFile(const ReplacedFile&) = delete;
    ReplacedFile& operator=(const ReplacedFile&) = delete;

    bool ok() const { return error_.empty(); }
    // Why the file could not be made or committed (see ExportFailure.h).
    const std::string& error() const { return error_; }
    const std::filesystem::path& tempPath() const { return file_.tempPath(); }
    const std::filesystem::path& target() const { return file_.target(); }

    // Flushes the written temporary file to disk and renames it to the target,
    // replacing a file of that name. False (with error()) when either fails.
    bool commit();

private:
    void noteFailure();

    files::ReplacedFile file_;
    std::string error_;
};

}  // namespace korvel::exporting
