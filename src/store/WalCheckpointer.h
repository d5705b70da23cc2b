#pragma once
// Copies the write-ahead log back into the database file on a thread and a
// connection of its own. A checkpoint syncs the log and the file; run by the
// writer after its commit, as SQLite does by default, those syncs land on
// whichever add happens to cross the threshold, and every phone waits for
// them. Here the writer only signals.
//
// A checkpoint beside a running writer copies what was committed when it
// began, and the log only starts over at a commit that finds everything in
// it copied. Under a stream of commits that never pauses, the thread's
// passes may never catch up (or never get the processor), and the log would
// keep growing; once it holds kWriterFrames frames the writer therefore
// waits for a pass under way, copies the rest itself, as it would by
// default, and the log starts over at its next commit. The log's length is
// thus bounded by kWriterFrames and one commit, whatever the thread did.
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

struct sqlite3;

namespace korvel::store {

class WalCheckpointer {
public:
    // SQLite's own automatic threshold, in log frames (pages).
    static constexpr int kCheckpointFrames = 1000;
    // Where the writer copies the log itself.
    static constexpr int kWriterFrames = 4 * kCheckpointFrames;

    // `utf8Path` names the database file; nothing opens before the first
    // checkpoint is due.
    explicit WalCheckpointer(std::string utf8Path);
    // Waits for a checkpoint under way and closes the connection, so that the
    // writer's close is the last one and folds the log into the file.
    ~WalCheckpointer();
    WalCheckpointer(const WalCheckpointer&) = delete;
    WalCheckpointer& operator=(const WalCheckpointer&) = delete;

    // Installs itself as `writer`'s commit hook. Call once, on a connection
    // in write-ahead-log mode; the hook lives as long as this object, so the
    // connection must be closed, or the hook removed, first.
    void attach(sqlite3* writer);
    void detach(sqlite3* writer);

    // Checkpoints finished by the thread so far (for tests).
    int checkpointsDone();

private:
    enum class Turn { Nobody, Thread, Writer };
    static int committed(void* self, sqlite3* writer, const char* schema, int frames);
    Turn whoCheckpoints(int frames);
    void run();

    std::string path_;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::thread thread_;
    // All under mutex_.
    bool failed_ = false;  // the thread's connection would not open
    bool due_ = false;
    bool busy_ = false;  // a pass is under way
    bool stopping_ = false;
    std::condition_variable passEnded_;
    int done_ = 0;
};

}  // namespace korvel::store
