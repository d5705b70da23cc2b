#pragma once
// The history database of a storage folder, opened for a command. A command
// reads what the receiver stored, maybe while the receiver runs: it never
// creates an empty history nor changes the file (see store/HistoryReader.h).
#include <string>

#include "app/cli/Options.h"
#include "store/HistoryStore.h"
#include "store/SqliteDatabase.h"

namespace korvel::app {

struct StoredHistory {
    store::SqliteDatabase db;
    store::HistoryStore store{db};
};

// Opens the history of --storage (or the documents folder); false with a
// UTF-8 reason when there is none or it cannot be opened.
bool openStoredHistory(const Options& options, StoredHistory& history, std::string& error);

// True for "yyyyMMdd": eight digits.
bool isDayText(const std::string& s);

}  // namespace korvel::app
