#pragma once
// The history box's day view: the records of one day as numbered result lines.
#include <functional>
#include <string>

namespace korvel::store {
class HistoryStore;
}

namespace korvel::receiver {

inline constexpr int kResultLimit = 1000;

// The records of `date` ("yyyyMMdd"), oldest first, at most 1000, as lines
// "n, Date, time, [name, ]barcode\r\n" (GBK); the overflow notice in front when the
// limit was reached; "空" when the query cannot run. `displayName` maps a stored
// user to its shown name and is used only when `showSource` is set.
std::string queryDay(store::HistoryStore& history, const std::string& date, bool showSource,
                     const std::function<std::string(const std::string&)>& displayName);

}  // namespace korvel::receiver
