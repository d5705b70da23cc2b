#include "app/cli/StoredHistory.h"

#include <algorithm>
#include <filesystem>

#include "platform/folders/StorageFolder.h"
#include "store/HistoryReader.h"
#include "text/Gbk.h"

namespace korvel::app {

namespace {

// UTF-8, whatever characters the path holds (string() would use the ANSI code page on Windows).
std::string shown(const std::filesystem::path& file) {
    const std::u8string u8 = file.u8string();
    return std::string(u8.begin(), u8.end());
}

}  // namespace

bool openStoredHistory(const Options& options, StoredHistory& history, std::string& error) {
    const std::filesystem::path folder = platform::storageFolder(options.storage);
    const std::filesystem::path file = store::HistoryStore::databasePath(folder);
    std::error_code ec;
    if (!std::filesystem::is_regular_file(file, ec)) {
        error = "no history database at " + shown(file);
        return false;
    }
    if (!store::openHistoryReader(history.db, file)) {
        error = "cannot open " + shown(file) + ": " + text::gbkToUtf8(history.db.lastError());
        return false;
    }
    return true;
}

bool isDayText(const std::string& s) {
    return s.size() == 8 &&
           std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

}  // namespace korvel::app
