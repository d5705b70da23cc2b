#pragma once
// Runs zbarimg, the independent QR reader, on picture files and returns what it read.
#include <array>
#include <cstdio>
#include <string>
#include <vector>

namespace korvel::qr::testing {

inline std::string shellQuote(const std::string& s) {
    std::string out = "'";
    for (char c : s) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

inline bool haveZbarimg() { return std::system("command -v zbarimg >/dev/null 2>&1") == 0; }

// The symbols' data of every file, in file order, as raw bytes (no character-set guessing,
// no separators). Returns false when zbarimg could not read all of them.
inline bool zbarRead(const std::vector<std::string>& files, std::string& out) {
    std::string command = "zbarimg --raw -q -Sbinary";
    for (const auto& f : files) command += " " + shellQuote(f);
    command += " 2>/dev/null";
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return false;
    out.clear();
    std::array<char, 4096> buffer;
    size_t n;
    while ((n = fread(buffer.data(), 1, buffer.size(), pipe)) > 0) out.append(buffer.data(), n);
    return pclose(pipe) == 0;
}

}  // namespace korvel::qr::testing
