#pragma once
// Date and time texts of records and of the device-name editor.
#include <string>

#include "link/LinkPorts.h"

namespace korvel::link {

std::string recordDate(const LocalTime& t);      // "yyyyMMdd"
std::string recordTime(const LocalTime& t);      // "HH:mm:ss", 24-hour
std::string connectionTime(const LocalTime& t);  // "yyyy/M/d" then "hh:mm:ss", 12-hour, no marker

}  // namespace korvel::link
