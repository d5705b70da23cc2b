#pragma once
// The records of the chosen day as the check counts them: every one of them.
// The day view stops at its 1000 lines, but a check that stopped there would
// call every later scan of a busy day "未扫".
#include <string>

#include "check/ScannedSet.h"

namespace korvel::store {
class HistoryStore;
}

namespace korvel::check {

// Adds every record of `day` ("yyyyMMdd"), oldest first, to `set`; false when
// they cannot be read.
bool addScansOfDay(store::HistoryStore& history, const std::string& day, ScannedSet& set);

}  // namespace korvel::check
