// A file replaced whole or not at all: whichever step fails, the target stays
// as it was and no temporary file is left; a replacement's bytes reach the
// disk before its name does.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "files/ReplacedFile.h"
#include "support/TempFolder.h"

namespace korvel::files {
namespace {

namespace fs = std::filesystem;

std::optional<std::string> contentOf(const fs::path& file) {
    std::error_code ec;
    if (!fs::is_regular_file(file, ec)) return std::nullopt;
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

std::vector<std::string> namesIn(const fs::path& folder) {
    std::vector<std::string> names;
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(folder, ec))
        names.push_back(entry.path().filename().string());
    return names;
}

enum class Call { CreateNew, Write, FlushFile, Rename, FlushFolder };

// The system's disk calls, each written down with what the files held when it
// came; `failing` answers as the system does when that call fails.
class WatchedDisk : public DiskCalls {
public:
    explicit WatchedDisk(fs::path target) : target_(std::move(target)) {}

    std::optional<Call> failing;
    int namesTaken = 0;  // createNew answers "exists" this many times first
    std::vector<std::string> calls;
    static constexpr const char* kReason = "the disk said no";

    DiskResult createNew(const fs::path& file, std::optional<FileMode> mode) override {
        calls.push_back("createNew " + role(file));
        if (namesTaken > 0) {
            --namesTaken;
            return {false, true, "File exists"};
        }
        if (failing == Call::CreateNew) return refused();
        return system().createNew(file, mode);
    }
    DiskResult write(const fs::path& file, std::string_view bytes) override {
        calls.push_back("write " + role(file));
        // A disk that fills up: part of the bytes went out.
        if (failing == Call::Write) {
            system().write(file, bytes.substr(0, bytes.size() / 2));
            return refused();
        }
        return system().write(file, bytes);
    }
    DiskResult flushFile(const fs::path& file) override {
        calls.push_back("flushFile " + role(file) + " holding " + contentOf(file).value_or("-"));
        if (failing == Call::FlushFile) return refused();
        return system().flushFile(file);
    }
    DiskResult rename(const fs::path& from, const fs::path& to) override {
        calls.push_back("rename " + role(from) + " to " + role(to));
        if (failing == Call::Rename) return refused();
        return system().rename(from, to);
    }
    DiskResult flushFolder(const fs::path& folder) override {
        calls.push_back("flushFolder " + role(folder) + ", the target holding " +
                        contentOf(target_).value_or("-"));
        if (failing == Call::FlushFolder) return refused();
        return system().flushFolder(folder);
    }
    void remove(const fs::path& file) override { system().remove(file); }

private:
    static DiskCalls& system() { return systemDiskCalls(); }
    static DiskResult refused() { return {false, false, kReason}; }

    std::string role(const fs::path& p) const {
        if (p == target_) return "target";
        if (p == target_.parent_path()) return "folder";
        const std::string name = p.filename().string();
        const std::string tempStart = "." + target_.filename().string() + ".";
        return name.rfind(tempStart, 0) == 0 && p.parent_path() == target_.parent_path()
                   ? "temp"
                   : "other: " + p.string();
    }

    fs::path target_;
};

class ReplacedFileTest : public ::testing::Test {
protected:
    void putTarget(const std::optional<std::string>& content) {
        std::error_code ec;
        fs::remove(target, ec);
        if (content) std::ofstream(target, std::ios::binary) << *content;
    }

    testsupport::TempFolder folder;
    fs::path target = folder.path() / "rules.txt";
};

TEST_F(ReplacedFileTest, TheBytesReachTheDiskBeforeTheNameAndTheNameAfterIt) {
    for (const std::optional<std::string>& before : {std::optional<std::string>(), {"old"}}) {
        SCOPED_TRACE(before.value_or("no target"));
        putTarget(before);
        WatchedDisk disk(target);
        disk.namesTaken = 1;  // a name another writer holds is passed over
        EXPECT_EQ(replaceFile(target, "new", std::nullopt, disk), std::nullopt);
        EXPECT_EQ(disk.calls, (std::vector<std::string>{
                                  "createNew temp",
                                  "createNew temp",
                                  "write temp",
                                  "flushFile temp holding new",
                                  "rename temp to target",
                                  "flushFolder folder, the target holding new",
                              }));
        EXPECT_EQ(contentOf(target), "new");
        EXPECT_EQ(namesIn(folder.path()), std::vector<std::string>{"rules.txt"});
    }
}

TEST_F(ReplacedFileTest, AFailedStepLeavesTheTargetAsItWasAndNoTemporaryFile) {
    const struct {
        const char* name;
        std::optional<Call> failing;  // none: nothing fails
        bool commit;                  // false: dropped without commit()
        std::optional<ReplaceStep> told;
    } rows[] = {
        {"the temporary file cannot be made (a folder not writable)", Call::CreateNew, true,
         ReplaceStep::Create},
        {"writing fails half-way", Call::Write, true, ReplaceStep::Write},
        {"the flush to the disk fails", Call::FlushFile, true, ReplaceStep::Flush},
        {"the rename fails", Call::Rename, true, ReplaceStep::Rename},
        {"dropped without commit", std::nullopt, false, std::nullopt},
    };
    for (const auto& row : rows) {
        for (const std::optional<std::string>& before : {std::optional<std::string>(), {"old"}}) {
            SCOPED_TRACE(std::string(row.name) + ", " + before.value_or("no target"));
            putTarget(before);
            WatchedDisk disk(target);
            disk.failing = row.failing;
            {
                ReplacedFile file(target, std::nullopt, disk);
                if (file.write("new") && row.commit) {
                    EXPECT_FALSE(file.commit());
                }
                ASSERT_EQ(file.failure().has_value(), row.told.has_value());
                if (row.told) {
                    EXPECT_EQ(file.failure()->step, *row.told);
                    EXPECT_EQ(file.failure()->reason, WatchedDisk::kReason);
                }
            }
            EXPECT_EQ(contentOf(target), before);
            EXPECT_EQ(namesIn(folder.path()),
                      before ? std::vector<std::string>{"rules.txt"} : std::vector<std::string>{});
        }
    }
}

// The same failures as the system gives them, without the seam.
TEST_F(ReplacedFileTest, TheSystemsOwnFailuresAreToldWithItsReason) {
    // No folder: nothing is made, the folder neither.
    const fs::path missing = folder.path() / "missing" / "rules.txt";
    const auto noFolder = replaceFile(missing, "new");
    ASSERT_TRUE(noFolder.has_value());
    EXPECT_EQ(noFolder->step, ReplaceStep::Create);
    EXPECT_FALSE(noFolder->reason.empty());
    EXPECT_FALSE(fs::exists(missing.parent_path()));

    // A folder holds the target's name: the rename is refused, the folder stays.
    fs::create_directory(target);
    const auto folderThere = replaceFile(target, "new");
    ASSERT_TRUE(folderThere.has_value());
    EXPECT_EQ(folderThere->step, ReplaceStep::Rename);
    EXPECT_FALSE(folderThere->reason.empty());
    EXPECT_TRUE(fs::is_directory(target));
    EXPECT_EQ(namesIn(folder.path()), std::vector<std::string>{"rules.txt"});
}

TEST_F(ReplacedFileTest, TheNewFileGetsTheModeAskedForElseANewFilesDefault) {
#ifdef _WIN32
    GTEST_SKIP() << "Windows has no permission bits to set";
#else
    using P = fs::perms;
    putTarget("old");
    fs::permissions(target, P::owner_all);
    ASSERT_EQ(replaceFile(target, "kept mode", 0640), std::nullopt);
    EXPECT_EQ(fs::status(target).permissions(), P::owner_read | P::owner_write | P::group_read);

    // A new file's default: the user's umask over 0666 (not mkstemp's owner-only 0600).
    const fs::path made = folder.path() / "made";
    std::ofstream(made) << "";
    const P expected = fs::status(made).permissions();
    ASSERT_EQ(replaceFile(target, "default mode"), std::nullopt);
    EXPECT_EQ(fs::status(target).permissions(), expected);
#endif
}

}  // namespace
}  // namespace korvel::files
