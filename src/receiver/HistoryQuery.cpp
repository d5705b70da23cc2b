#include "receiver/HistoryQuery.h"

#include "store/HistoryStore.h"
#include "text/Gbk.h"

namespace korvel::receiver {

std::optional<std::vector<store::BarcodeRecord>> findHistory(store::HistoryStore& history,
                                                             const HistoryCriteria& c) {
    if (c.date.size() >= 6) return history.recordsOfDay(c.date, kResultLimit);
    if (!c.deviceId.empty()) return history.recordsOfDevice(c.deviceId, kResultLimit);
    if (!c.barcodePart.empty())
        return history.recordsContaining(c.barcodePart, kResultLimit,
                                         store::HistoryStore::Order::NewestFirst);
    if (!c.remark.empty()) return history.recordsWithRemark(c.remark, kResultLimit);
    return std::nullopt;
}

namespace {
const std::string& overflowNotice() {
    static const std::string kOverflow =
        text::utf8ToGbk("查询结果超过1000条，建议缩小范围或按日期导出后查看所有。\r\n");
    return kOverflow;
}
}  // namespace

bool startsWithOverflowNotice(const std::string& gbkText) {
    return gbkText.rfind(overflowNotice(), 0) == 0;
}

std::string resultText(const std::vector<store::BarcodeRecord>& records, const LineForm& form) {
    std::string out;
    out.reserve(records.size() * 48);
    int n = 0;
    for (const store::BarcodeRecord& r : records) {
        out += std::to_string(++n);
        out += ", ";
        out += r.date;
        out += ", ";
        out += r.time;
        out += ", ";
        if (form.showSource) {
            out += form.displayName ? form.displayName(r.user) : r.user;
            out += ", ";
        }
        out += r.tiaoma;
        out += "\r\n";
    }
    if (n == kResultLimit) out.insert(0, overflowNotice());
    return out;
}

std::string queryHistory(store::HistoryStore& history, const HistoryCriteria& criteria,
                         const LineForm& form,
                         const std::function<void(const store::BarcodeRecord&)>& onRecord) {
    const std::optional<std::vector<store::BarcodeRecord>> records = findHistory(history, criteria);
    if (!records) return queryFailedText();
    if (onRecord)
        for (const store::BarcodeRecord& r : *records) onRecord(r);
    return resultText(*records, form);
}

const std::string& queryFailedText() {
    static const std::string kEmpty = text::utf8ToGbk("空");
    return kEmpty;
}

std::string handAddedLine(const std::string& date, const std::string& time,
                          const std::string& text) {
    return date + ", " + time + ", " + text + "\r\n";
}

bool startsLiveSearch(bool liveSearchOn, const std::string& gbkText,
                      const std::string& gbkPlaceholder) {
    return liveSearchOn && gbkText != gbkPlaceholder && gbkText.size() >= 2;
}

}  // namespace korvel::receiver
