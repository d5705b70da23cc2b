#pragma once
// Filling the scanned set from the history: the records a day query returns
// (at most the history view's 1000, oldest first) join the set as pairs.
#include <string>

#include "check/ScannedSet.h"
#include "store/HistoryStore.h"

namespace korvel::check {

inline constexpr int kDayQueryLimit = 1000;

// False when the query could not run; the set keeps what it held.
bool addDayToScannedSet(store::HistoryStore& store, const std::string& day, ScannedSet& set);

}  // namespace korvel::check
