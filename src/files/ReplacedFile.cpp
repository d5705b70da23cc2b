#include "files/ReplacedFile.h"

#include <random>

namespace korvel::files {
namespace {

constexpr int kNameAttempts = 100;

// ".<name>.<six letters or digits>": beside the target, hidden on POSIX, and
// one of its own for every writer, so two writers never share a half-written file.
std::filesystem::path tempName(const std::filesystem::path& target, std::mt19937& random) {
    static constexpr char kChars[] =
        "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    std::uniform_int_distribution<int> pick(0, sizeof kChars - 2);
    std::filesystem::path name = ".";
    name += target.filename();
    name += ".";
    for (int i = 0; i < 6; ++i) name += std::string(1, kChars[pick(random)]);
    std::filesystem::path folder = target.parent_path();
    return folder.empty() ? name : folder / name;
}

}  // namespace

ReplacedFile::ReplacedFile(std::filesystem::path target, std::optional<FileMode> mode,
                           DiskCalls& disk)
    : disk_(disk), target_(std::move(target)) {
    std::random_device seed;
    std::mt19937 random(seed());
    DiskResult made;
    for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
        const std::filesystem::path candidate = tempName(target_, random);
        made = disk_.createNew(candidate, mode);
        if (made.ok) {
            temp_ = candidate;
            return;
        }
        if (!made.nameTaken) break;
    }
    fail(ReplaceStep::Create, made);
}

ReplacedFile::~ReplacedFile() {
    if (!committed_ && !temp_.empty()) disk_.remove(temp_);
}

bool ReplacedFile::fail(ReplaceStep step, const DiskResult& result) {
    failure_ = ReplaceFailure{step, result.reason};
    return false;
}

bool ReplacedFile::write(std::string_view content) {
    if (!ok()) return false;
    const DiskResult written = disk_.write(temp_, content);
    return written.ok || fail(ReplaceStep::Write, written);
}

bool ReplacedFile::commit() {
    if (!ok()) return false;
    // The bytes reach the disk before the name points at them, so a power cut
    // never leaves a short or empty file under the name.
    if (const DiskResult flushed = disk_.flushFile(temp_); !flushed.ok)
        return fail(ReplaceStep::Flush, flushed);
    if (const DiskResult renamed = disk_.rename(temp_, target_); !renamed.ok)
        return fail(ReplaceStep::Rename, renamed);
    committed_ = true;
    // Makes the new name itself durable. The target is already whole under its
    // name, so a failure here loses nothing: after a crash it is the old file or
    // the new one, both complete.
    std::filesystem::path folder = target_.parent_path();
    disk_.flushFolder(folder.empty() ? std::filesystem::path(".") : folder);
    return true;
}

std::optional<ReplaceFailure> replaceFile(const std::filesystem::path& target,
                                          std::string_view content, std::optional<FileMode> mode,
                                          DiskCalls& disk) {
    ReplacedFile file(target, mode, disk);
    if (file.write(content) && file.commit()) return std::nullopt;
    return file.failure();
}

}  // namespace korvel::files
