#pragma once
// Keeps the search index behind the adds, on a thread of its own: at start it
// checks the index against the file and builds what is missing in short
// steps, then brings the new records in every half second. Each step holds
// the shared connection for a few tens of milliseconds at most, so an add
// never waits longer than that; while a long build runs, searches scan the
// part not yet indexed and find everything.
#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <mutex>
#include <thread>

#include "store/SearchIndex.h"
#include "store/StoreEvents.h"

namespace korvel::store {

class SearchIndexer {
public:
    // `events` hears the build's progress (percent), from this thread.
    SearchIndexer(SearchIndex& index, std::filesystem::path file, StoreEvents* events);
    ~SearchIndexer();
    SearchIndexer(const SearchIndexer&) = delete;
    SearchIndexer& operator=(const SearchIndexer&) = delete;

    void start();
    // Ends the thread after its current step; the index stays as far as it came.
    void stop();

private:
    void run();
    bool pause(std::chrono::milliseconds wait);  // false when stopping

    SearchIndex& index_;
    std::filesystem::path file_;
    StoreEvents* events_;
    std::mutex mutex_;
    std::condition_variable wake_;
    bool stopping_ = false;
    std::thread thread_;
};

}  // namespace korvel::store
