#include "receiver/LiveSearch.h"

#include <optional>

#include "receiver/HistoryQuery.h"
#include "store/HistoryReader.h"
#include "store/HistoryStore.h"
#include "store/SqliteDatabase.h"

namespace korvel::receiver {

LiveSearch::LiveSearch(std::filesystem::path databaseFile, Executor& executor)
    : databaseFile_(std::move(databaseFile)), executor_(executor), worker_([this] { run(); }) {}

LiveSearch::~LiveSearch() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    worker_.join();
}

void LiveSearch::search(const std::string& gbkText, Done done) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        next_ = Request{latest_->fetch_add(1) + 1, gbkText, std::move(done)};
        pending_ = true;
    }
    wake_.notify_all();
}

void LiveSearch::cancel() {
    std::lock_guard<std::mutex> lock(mutex_);
    latest_->fetch_add(1);
    pending_ = false;
    next_ = Request{};
}

void LiveSearch::run() {
    store::SqliteDatabase db;
    store::HistoryStore history(db);
    for (;;) {
        Request request;
        {
            std::unique_lock<std::mutex> lock(mutex_);
            wake_.wait(lock, [this] { return pending_ || stopping_; });
            if (stopping_) return;
            // Only the newest request is kept, so a stale one is never run.
            request = std::move(next_);
            pending_ = false;
        }
        if (!db.isOpen() && !store::openHistoryReader(db, databaseFile_)) continue;
        std::optional<std::vector<store::BarcodeRecord>> records = history.recordsContaining(
            request.text, kResultLimit, store::HistoryStore::Order::OldestFirst);
        if (!records) continue;
        executor_.post([latest = latest_, generation = request.generation,
                        done = std::move(request.done), records = std::move(*records)] {
            if (latest->load() == generation) done(records);
        });
    }
}

}  // namespace korvel::receiver
