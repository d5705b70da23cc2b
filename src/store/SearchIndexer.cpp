#include "store/SearchIndexer.h"

#include <algorithm>
#include <chrono>

namespace korvel::store {
namespace {

using std::chrono::milliseconds;

// A step aims at this much of the connection's time; its size follows.
constexpr milliseconds kStepAim{20};
constexpr int64_t kFewestRows = 100, kMostRows = 50'000;
// Between the steps of a build, waiting adds take the connection.
constexpr milliseconds kBetweenSteps{5};
// How soon a new record comes into the index; until then it is in the scanned tail.
constexpr milliseconds kIdle{500};
// A build shorter than this is not worth a progress line.
constexpr int64_t kShownBuild = 20'000;

}  // namespace

SearchIndexer::SearchIndexer(SearchIndex& index, std::filesystem::path file, StoreEvents* events)
    : index_(index), file_(std::move(file)), events_(events) {}

SearchIndexer::~SearchIndexer() { stop(); }

void SearchIndexer::start() {
    if (thread_.joinable()) return;
    stopping_ = false;
    thread_ = std::thread([this] { run(); });
}

void SearchIndexer::stop() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    if (thread_.joinable()) thread_.join();
}

bool SearchIndexer::pause(milliseconds wait) {
    std::unique_lock<std::mutex> lock(mutex_);
    wake_.wait_for(lock, wait, [this] { return stopping_; });
    return !stopping_;
}

void SearchIndexer::run() {
    index_.verify(file_);
    int64_t rows = 1000;
    int64_t buildTotal = 0, buildDone = 0;
    int shownPercent = -1;
    for (int64_t waiting = index_.remaining();;) {
        if (buildTotal == 0 && waiting >= kShownBuild) {
            buildTotal = waiting;
            buildDone = 0;
            if (events_) events_->searchIndexProgress(shownPercent = 0);
        }
        const auto started = std::chrono::steady_clock::now();
        const SearchIndex::Step step = waiting > 0 ? index_.indexNext(rows) : SearchIndex::Step{};
        const auto took = std::chrono::steady_clock::now() - started;
        if (took < kStepAim / 2) rows = std::min(kMostRows, rows * 2);
        if (took > kStepAim) rows = std::max(kFewestRows, rows / 2);
        if (buildTotal > 0 && events_) {
            buildDone += step.added;
            const int percent =
                static_cast<int>(std::min<int64_t>(99, buildDone * 100 / buildTotal));
            if (step.ok && step.remaining == 0) {
                events_->searchIndexProgress(-1);
                buildTotal = 0;
                shownPercent = -1;
            } else if (percent != shownPercent) {
                events_->searchIndexProgress(percent);
                shownPercent = percent;
            }
        }
        const bool more = step.ok && step.remaining > 0;
        if (!pause(more ? kBetweenSteps : kIdle)) break;
        waiting = more ? step.remaining : index_.remaining();
    }
    if (buildTotal > 0 && events_) events_->searchIndexProgress(-1);
}

}  // namespace korvel::store
