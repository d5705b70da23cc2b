#pragma once
// GBK (code page 936) is the program's text everywhere except at its
// boundaries: SQLite and QR byte mode take UTF-8, Qt takes UTF-16.
#include <string>
#include <string_view>

namespace korvel::text {

// GBK bytes to UTF-8. A byte sequence that is not GBK becomes "?".
std::string gbkToUtf8(std::string_view gbk);

// UTF-8 to GBK. A character GBK cannot hold (or a malformed byte) becomes "?".
std::string utf8ToGbk(std::string_view utf8);

}  // namespace korvel::text
