#pragma once
// The live search: barcodes containing the text being typed, oldest first.
// It runs on a worker thread with a read connection of its own, so a search
// through a large history never holds up a phone's add. Texts may come faster
// than searches end: one that is out of date when its turn comes is skipped,
// and a result reaches the receiver's thread only while its text is still the
// latest, so what is shown last is always the latest text's result.
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "receiver/Executor.h"
#include "store/BarcodeRecord.h"

namespace korvel::receiver {

class LiveSearch {
public:
    using Done = std::function<void(const std::vector<store::BarcodeRecord>&)>;

    // `databaseFile` is opened on the first search (and again after a failed
    // open); `executor` must outlive the search.
    LiveSearch(std::filesystem::path databaseFile, Executor& executor);
    ~LiveSearch();
    LiveSearch(const LiveSearch&) = delete;
    LiveSearch& operator=(const LiveSearch&) = delete;

    // Searches for `gbkText`; `done` runs on the receiver's thread with the
    // result, unless a newer search was asked for meanwhile or the statement
    // could not run (then nothing changes on screen).
    void search(const std::string& gbkText, Done done);

    // Drops every search asked for so far: no result of one reaches the screen.
    // The search button and adding by hand show something else in its place.
    void cancel();

private:
    struct Request {
        uint64_t generation = 0;
        std::string text;
        Done done;
    };
    void run();

    std::filesystem::path databaseFile_;
    Executor& executor_;
    // Shared with posted results, which may run after the search is gone.
    std::shared_ptr<std::atomic<uint64_t>> latest_ = std::make_shared<std::atomic<uint64_t>>(0);
    std::mutex mutex_;
    std::condition_variable wake_;
    bool pending_ = false;   // under mutex_
    bool stopping_ = false;  // under mutex_
    Request next_;           // under mutex_
    std::thread worker_;
};

}  // namespace korvel::receiver
