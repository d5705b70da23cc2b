#pragma once
// One row of table tiaoma. Text is GBK.
#include <cstdint>
#include <string>

namespace korvel::store {

struct BarcodeRecord {
    int64_t id = 0;      // assigned by SQLite; a larger id is a later record
    std::string date;    // "yyyyMMdd"
    std::string time;    // "HH:mm:ss", 24-hour clock
    std::string user;    // device id in lower case, or "PC" for records added by hand
    std::string tiaoma;  // the barcode
    std::string beizhu;  // remark
};

}  // namespace korvel::store
