#include "store/WalCheckpointer.h"

#include <sqlite3.h>

#include <utility>

namespace korvel::store {

WalCheckpointer::WalCheckpointer(std::string utf8Path) : path_(std::move(utf8Path)) {}

WalCheckpointer::~WalCheckpointer() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    if (thread_.joinable()) thread_.join();
}

void WalCheckpointer::attach(sqlite3* writer) { sqlite3_wal_hook(writer, &committed, this); }

void WalCheckpointer::detach(sqlite3* writer) { sqlite3_wal_hook(writer, nullptr, nullptr); }

int WalCheckpointer::checkpointsDone() {
    std::lock_guard<std::mutex> lock(mutex_);
    return done_;
}

// Runs inside the writer's commit, with its connection locked.
int WalCheckpointer::committed(void* self, sqlite3* writer, const char* schema, int frames) {
    if (static_cast<WalCheckpointer*>(self)->whoCheckpoints(frames) == Turn::Writer)
        sqlite3_wal_checkpoint_v2(writer, schema, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
    return SQLITE_OK;
}

WalCheckpointer::Turn WalCheckpointer::whoCheckpoints(int frames) {
    std::unique_lock<std::mutex> lock(mutex_);
    if (frames < kCheckpointFrames) return Turn::Nobody;
    if (failed_ || stopping_) return Turn::Writer;
    if (frames >= kWriterFrames) {
        // Only one checkpoint runs at a time: a pass under way would make
        // ours give up at once. A pass asked for but not begun is not needed.
        passEnded_.wait(lock, [this] { return !busy_; });
        due_ = false;
        return Turn::Writer;
    }
    if (due_ || busy_) return Turn::Nobody;  // a pass will copy this commit's frames
    if (!thread_.joinable()) thread_ = std::thread([this] { run(); });
    due_ = true;
    wake_.notify_one();
    return Turn::Thread;
}

void WalCheckpointer::run() {
    sqlite3* connection = nullptr;
    // Reading the schema opens the log on this connection; a checkpoint
    // needs it open.
    const bool opened =
        sqlite3_open_v2(path_.c_str(), &connection, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX,
                        nullptr) == SQLITE_OK &&
        sqlite3_exec(connection, "PRAGMA synchronous = NORMAL; SELECT 1 FROM sqlite_master",
                     nullptr, nullptr, nullptr) == SQLITE_OK;
    std::unique_lock<std::mutex> lock(mutex_);
    if (!opened) {
        failed_ = true;  // the writer checkpoints from its next commit on
        lock.unlock();
        sqlite3_close(connection);
        return;
    }
    for (;;) {
        wake_.wait(lock, [this] { return due_ || stopping_; });
        if (stopping_) break;
        due_ = false;
        busy_ = true;
        lock.unlock();
        // Passive: takes no lock a writer or reader waits for.
        sqlite3_wal_checkpoint_v2(connection, "main", SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
        lock.lock();
        busy_ = false;
        ++done_;
        passEnded_.notify_all();
    }
    lock.unlock();
    sqlite3_close(connection);
}

}  // namespace korvel::store
