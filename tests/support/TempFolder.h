#pragma once
// A fresh folder under the system temp folder per test (so tests can run in
// parallel), removed with everything in it.
#include <gtest/gtest.h>

#include <filesystem>
#include <random>
#include <string>

namespace korvel::testsupport {

class TempFolder {
public:
    explicit TempFolder(const std::string& tag = "korvel-test") {
        // A new name until one is free: create_directory is false for a folder that exists.
        std::random_device seed;
        std::mt19937_64 random(seed());
        const auto base = std::filesystem::temp_directory_path();
        for (int attempt = 0; attempt < 100; ++attempt) {
            auto candidate = base / (tag + "-" + std::to_string(random() % 1000000000));
            std::error_code ec;
            if (std::filesystem::create_directory(candidate, ec)) {
                path_ = candidate;
                return;
            }
        }
        ADD_FAILURE() << "no temporary folder could be made in " << base.string();
    }
    ~TempFolder() {
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};

}  // namespace korvel::testsupport
