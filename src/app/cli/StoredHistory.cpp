#include "app/cli/StoredHistory.h"

#include <algorithm>
#include <filesystem>

#include "platform/folders/StorageFolder.h"
#include "text/Gbk.h"

namespace korvel::app {

bool openStoredHistory(const Options& options, StoredHistory& history, std::string& error) {
    const std::filesystem::path folder = platform::storageFolder(options.storage);
    const std::filesystem::path file = store::HistoryStore::databasePath(folder);
    std::error_code ec;
    if (!std::filesystem::is_regular_file(file, ec)) {
        error = "no history database at " + file.string();
        return false;
    }
    if (!history.store.openOrCreate(folder)) {
        error = "cannot open " + file.string() + ": " + text::gbkToUtf8(history.db.lastError());
        return false;
    }
    return true;
}

bool isDayText(const std::string& s) {
    return s.size() == 8 &&
           std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

}  // namespace korvel::app
