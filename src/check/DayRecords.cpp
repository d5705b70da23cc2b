#include "check/DayRecords.h"

namespace korvel::check {

bool addDayToScannedSet(store::HistoryStore& store, const std::string& day, ScannedSet& set) {
    auto records = store.recordsOfDay(day, kDayQueryLimit);
    if (!records) return false;
    for (store::BarcodeRecord& r : *records) set.add(std::move(r.tiaoma), std::move(r.time));
    return true;
}

}  // namespace korvel::check
