#include "store/HistoryReader.h"

namespace korvel::store {

bool openHistoryReader(SqliteDatabase& db, const std::filesystem::path& file) {
    if (!db.openForReading(sqliteFileName(file))) return false;
    db.setBusyTimeout(kReaderBusyWait);
    // A search or an export reads the whole table: mapped pages spare a copy
    // each, and a larger cache keeps the indexes of a long history. Both
    // belong to this connection alone.
    db.exec("PRAGMA mmap_size = 268435456");
    db.exec("PRAGMA cache_size = -65536");  // KiB
    return true;
}

}  // namespace korvel::store
