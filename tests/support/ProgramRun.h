#pragma once
// A program run through the shell the way a user's script runs it: standard
// output and error caught in files, the exit code as the shell reports it.
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace korvel::testsupport {

// `s` as one word of a shell command line.
inline std::string shellWord(const std::string& s) {
    std::string out = "'";
    for (char c : s) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

inline std::string slurp(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

struct Finished {
    int exitCode;  // -1 when it did not exit by itself
    std::string out, err;
};

// Runs `command` with no input, its output and errors kept in `folder`.
inline Finished runShell(const std::string& command, const std::filesystem::path& folder) {
    const std::string line = command + " >" + shellWord((folder / "out").string()) + " 2>" +
                             shellWord((folder / "err").string()) + " </dev/null";
    const int status = std::system(line.c_str());
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, slurp(folder / "out"),
            slurp(folder / "err")};
}

}  // namespace korvel::testsupport
