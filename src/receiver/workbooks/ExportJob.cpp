#include "receiver/workbooks/ExportJob.h"

#include <atomic>

#include "export/ExportFailure.h"
#include "store/HistoryReader.h"
#include "store/HistoryStore.h"
#include "store/SqliteDatabase.h"
#include "text/Gbk.h"

namespace korvel::receiver {

// Reports posted after the job is gone find `alive` false and do nothing.
struct ExportJob::Shared {
    std::atomic<bool> alive{true};
    std::atomic<int64_t> total{0};
    std::atomic<int64_t> done{0};
    std::atomic<bool> reportPending{false};
    Hooks hooks;
};

namespace {

exporting::ExportResult runExport(const std::filesystem::path& storage,
                                  const exporting::ExportRequest& request,
                                  const exporting::ExportProgress& progress) {
    store::SqliteDatabase db;
    store::HistoryStore history(db);
    const std::filesystem::path file = store::HistoryStore::databasePath(storage);
    if (!store::openHistoryReader(db, file)) {
        exporting::ExportResult result;
        result.error = exporting::cannotReadHistory(text::gbkToUtf8(db.lastError()));
        return result;
    }
    return exporting::exportRecords(history, request, progress);
}

}  // namespace

ExportJob::ExportJob(const std::filesystem::path& storage, exporting::ExportRequest request,
                     Executor& executor, Hooks hooks)
    : shared_(std::make_shared<Shared>()) {
    shared_->hooks = std::move(hooks);
    worker_ = std::thread([shared = shared_, storage, request = std::move(request), &executor] {
        // At most one progress report waits in the executor at a time.
        auto report = [shared, &executor] {
            if (shared->reportPending.exchange(true)) return;
            executor.post([shared] {
                shared->reportPending = false;
                if (shared->alive && shared->hooks.progress)
                    shared->hooks.progress(shared->done.load(), shared->total.load());
            });
        };
        const exporting::ExportProgress progress{[shared, report](int64_t total) {
                                                     shared->total = total;
                                                     report();
                                                 },
                                                 [shared, report](int64_t done) {
                                                     shared->done = done;
                                                     report();
                                                 }};
        exporting::ExportResult result = runExport(storage, request, progress);
        executor.post([shared, result = std::move(result)] {
            if (shared->alive && shared->hooks.done) shared->hooks.done(result);
        });
    });
}

ExportJob::~ExportJob() {
    shared_->alive = false;
    if (worker_.joinable()) worker_.join();
}

}  // namespace korvel::receiver
