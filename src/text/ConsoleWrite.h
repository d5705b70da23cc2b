#pragma once
// Writes UTF-8 text to a standard stream and flushes it. Into a pipe or a
// file the bytes go as they are; a Windows console gets the text as UTF-16
// (WriteConsoleW), which shows every character whatever its code page.
#include <cstdio>
#include <string_view>

namespace korvel::text {

void writeUtf8(std::FILE* stream, std::string_view utf8);

}  // namespace korvel::text
