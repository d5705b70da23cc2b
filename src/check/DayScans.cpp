#include "check/DayScans.h"

#include "store/HistoryStore.h"

namespace korvel::check {

bool addScansOfDay(store::HistoryStore& history, const std::string& day, ScannedSet& set) {
    return history.forEachRecord(day, [&set](const store::BarcodeRecord& r) {
        set.add(r.tiaoma, r.time);
        return true;
    }) == store::HistoryStore::WalkEnd::Finished;
}

}  // namespace korvel::check
