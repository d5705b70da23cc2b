#pragma once
// History queries as the record panel, the check tool and `korvel history`
// show them: which criterion is used, and the numbered result lines (GBK).
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "store/BarcodeRecord.h"

namespace korvel::store {
class HistoryStore;
}

namespace korvel::receiver {

inline constexpr int kResultLimit = 1000;

// The first criterion given is used, in this order; the others are ignored. A
// date counts only when it has at least 6 bytes.
struct HistoryCriteria {
    std::string date;         // "yyyyMMdd": that day, oldest first
    std::string deviceId;     // that device, newest first
    std::string barcodePart;  // barcodes containing it (LIKE wildcards act), newest first
    std::string remark;       // that remark exactly, newest first
};

// How result lines look: with the source device's display name or without.
struct LineForm {
    bool showSource = false;
    std::function<std::string(const std::string& user)> displayName;
};

// Runs the query; none when there is no criterion or the statement cannot run.
std::optional<std::vector<store::BarcodeRecord>> findHistory(store::HistoryStore& history,
                                                             const HistoryCriteria& criteria);

// "n, Date, time, [name, ]barcode\r\n" per record, numbered from 1; the overflow
// notice in front when the limit was reached.
std::string resultText(const std::vector<store::BarcodeRecord>& records, const LineForm& form);

// Whether a result text starts with the overflow notice: a view of it then
// shows its start, where the notice is, rather than its end.
bool startsWithOverflowNotice(const std::string& gbkText);

// findHistory then resultText; "空" when the query cannot run. `onRecord` sees
// every record returned, in order (the check tool's set of scanned barcodes).
std::string queryHistory(store::HistoryStore& history, const HistoryCriteria& criteria,
                         const LineForm& form,
                         const std::function<void(const store::BarcodeRecord&)>& onRecord = {});

// The failure text "空".
const std::string& queryFailedText();

// A barcode added by hand as the history box shows it: "Date, time, text\r\n".
std::string handAddedLine(const std::string& date, const std::string& time,
                          const std::string& text);

// Whether a change of the add-and-search box's text starts a live search: only
// with live search on, never for the placeholder, and from 2 GBK bytes (one
// Chinese character is enough, one ASCII character is not).
bool startsLiveSearch(bool liveSearchOn, const std::string& gbkText,
                      const std::string& gbkPlaceholder);

}  // namespace korvel::receiver
