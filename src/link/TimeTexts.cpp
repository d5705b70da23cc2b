#include "link/TimeTexts.h"

#include <cstdio>

namespace korvel::link {

std::string recordDate(const LocalTime& t) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%04d%02d%02d", t.year, t.month, t.day);
    return buf;
}

std::string recordTime(const LocalTime& t) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%02d:%02d:%02d", t.hour, t.minute, t.second);
    return buf;
}

std::string connectionTime(const LocalTime& t) {
    int hour12 = t.hour % 12 == 0 ? 12 : t.hour % 12;
    char buf[64];
    std::snprintf(buf, sizeof buf, "%d/%d/%d%02d:%02d:%02d", t.year, t.month, t.day, hour12,
                  t.minute, t.second);
    return buf;
}

}  // namespace korvel::link
