#include "receiver/DayView.h"

#include "store/HistoryStore.h"
#include "text/Gbk.h"

namespace korvel::receiver {

std::string queryDay(store::HistoryStore& history, const std::string& date, bool showSource,
                     const std::function<std::string(const std::string&)>& displayName) {
    static const std::string kEmpty = text::utf8ToGbk("空");
    static const std::string kOverflow =
        text::utf8ToGbk("查询结果超过1000条，建议缩小范围或按日期导出后查看所有。\r\n");
    if (date.size() < 6) return kEmpty;
    const std::optional<std::vector<store::BarcodeRecord>> records =
        history.recordsOfDay(date, kResultLimit);
    if (!records) return kEmpty;
    std::string out;
    int n = 0;
    for (const store::BarcodeRecord& r : *records) {
        out += std::to_string(++n);
        out += ", " + r.date + ", " + r.time + ", ";
        if (showSource) out += displayName(r.user) + ", ";
        out += r.tiaoma + "\r\n";
    }
    if (n == kResultLimit) out.insert(0, kOverflow);
    return out;
}

}  // namespace korvel::receiver
