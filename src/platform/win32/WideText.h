#pragma once
// GBK (code page 936) text as Windows' UTF-16, and UTF-8 to and from UTF-16.
#include <string>
#include <string_view>

namespace korvel::platform {

std::wstring gbkToWide(std::string_view gbk);
// UTF-16 as GBK; a character GBK lacks becomes '?'.
std::string wideToGbk(std::wstring_view wide);
std::string wideToUtf8(std::wstring_view wide);
// UTF-8 as UTF-16; empty when `utf8` is not well-formed UTF-8.
std::wstring utf8ToWide(std::string_view utf8);
// The system's text for an error code (GetLastError), UTF-8.
std::string systemErrorText(unsigned long code);

}  // namespace korvel::platform
