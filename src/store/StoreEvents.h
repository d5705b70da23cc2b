#pragma once
// What the store reports as it works: domain events, each defaulting to
// nothing. Texts are GBK.
#include <cstddef>
#include <string>

namespace korvel::store {

class StoreEvents {
public:
    virtual ~StoreEvents() = default;

    // A record was stored (by hand or from a phone), cleaned of the placeholder.
    virtual void recordStored(const std::string& barcode) { (void)barcode; }

    // An upload batch of `total` records (two or more) from `deviceId` has
    // stored `done` of them; called for the first row, now and then, and the last.
    virtual void batchProgress(const std::string& deviceId, size_t done, size_t total) {
        (void)deviceId, (void)done, (void)total;
    }
    // The batch is over, stored or not (progress should no longer show).
    virtual void batchEnded() {}
    // A batch was refused or rolled back; `reason` says why.
    virtual void batchFailed(const std::string& reason) { (void)reason; }

    // The search index of an existing history is being built: `percent` done,
    // or -1 when the build ended. From the index's own thread.
    virtual void searchIndexProgress(int percent) { (void)percent; }

    // The file could not use the write-ahead log; `why` is the reason.
    virtual void journalFallback(const std::string& why) { (void)why; }
};

}  // namespace korvel::store
