#include "app/gui/DayView.h"

#include "store/SqliteCursor.h"
#include "store/SqliteDatabase.h"
#include "text/Gbk.h"

namespace korvel::app {

std::string queryDay(store::SqliteDatabase& db, const std::string& date, bool showSource,
                     const std::function<std::string(const std::string&)>& displayName) {
    static const std::string kEmpty = text::utf8ToGbk("空");
    static const std::string kOverflow =
        text::utf8ToGbk("查询结果超过1000条，建议缩小范围或按日期导出后查看所有。\r\n");
    if (date.size() < 6) return kEmpty;
    // The date is bound, never pasted into the statement.
    store::SqliteCursor cursor =
        db.query("select Date,time,user,tiaoma.tiaoma  from tiaoma where Date=? limit 1000", {date});
    if (!cursor.isValid()) return kEmpty;
    cursor.reset();
    std::string out;
    int n = 0;
    while (cursor.step()) {
        ++n;
        out += std::to_string(n);
        out += ", " + cursor.columnText(0) + ", " + cursor.columnText(1) + ", ";
        if (showSource) out += displayName(cursor.columnText(2)) + ", ";
        out += cursor.columnText(3) + "\r\n";
    }
    if (n == kResultLimit) out.insert(0, kOverflow);
    return out;
}

}  // namespace korvel::app
