#pragma once
// GBK (code page 936) text as Windows' UTF-16, and UTF-16 as UTF-8 for messages.
#include <string>
#include <string_view>

namespace korvel::platform {

std::wstring gbkToWide(std::string_view gbk);
// UTF-16 as GBK; a character GBK lacks becomes '?'.
std::string wideToGbk(std::wstring_view wide);
std::string wideToUtf8(std::wstring_view wide);
// The system's text for an error code (GetLastError), UTF-8.
std::string systemErrorText(unsigned long code);

}  // namespace korvel::platform
