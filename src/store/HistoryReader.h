#pragma once
// The history file opened for reading beside a receiver that may be writing
// it: live search, the exports, the check tool and the commands. A reader
// never creates the file, never changes its schema or journal mode and never
// checkpoints the receiver's log; it sees every commit made before each of
// its queries.
#include <chrono>
#include <filesystem>

#include "store/SqliteDatabase.h"

namespace korvel::store {

// How long a reader's statement waits for the lock a writer holds for a moment
// (a checkpoint's restart of the log, the recovery of a log after a crash).
inline constexpr std::chrono::milliseconds kReaderBusyWait{5000};

// Opens `file` (as HistoryStore::databasePath gives it) into the closed `db`;
// false with db.lastError() set (GBK) when it is missing or cannot be read.
bool openHistoryReader(SqliteDatabase& db, const std::filesystem::path& file);

}  // namespace korvel::store
