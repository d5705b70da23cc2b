#pragma once
// Temp folders, whole-file bytes and GBK literals for the settings tests.
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "support/TempFolder.h"
#include "text/Gbk.h"

namespace korvel::settings::testing {

using testsupport::TempFolder;

// GBK bytes of a UTF-8 literal, as the settings file and the map hold text.
inline std::string g(const char* utf8) { return text::utf8ToGbk(utf8); }

inline std::string readBytes(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline void writeBytes(const std::filesystem::path& file, const std::string& bytes) {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out << bytes;
}

}  // namespace korvel::settings::testing
