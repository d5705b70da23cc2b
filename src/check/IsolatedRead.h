#pragma once
// Runs a list reader in a child process of its own. freexl, which reads .xls
// files, reads past a buffer of its own on some damaged files (found by
// fuzzing), and a hostile .xlsx can unpack to gigabytes; a reader that
// crashes, hangs or grows there must cost the user one "cannot open" box, not
// the program and the phones it serves.
//
// The parent sends the child a request (a reader's name and a file) and gets
// back the list, both as the bytes of IsolatedRead.cpp. On POSIX systems the
// child is a fork of the caller; on Windows it is the program itself started
// again with kListReaderCommand, in a job object that holds it to the limits.
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "check/BarcodeList.h"

namespace korvel::check {

using ListReader = BarcodeList (*)(const std::filesystem::path& file);

// How long a reader may take, and (where the system can hold a child to it)
// how much memory it may commit.
inline constexpr std::chrono::milliseconds kListReaderTimeLimit = std::chrono::seconds(30);
inline constexpr uint64_t kListReaderMemoryBytes = uint64_t{1} << 30;

// The readers a child runs by name: "xls" and "xlsx" are always there; a test
// program adds its own at start-up (parent and child run the same program, so
// both know them).
void addListReader(const std::string& name, ListReader read);

// The named reader's result on `file` as the child produced it; an error when
// the child died, hung past `limit` (it is killed) or could not be started.
BarcodeList readIsolated(const std::string& reader, const std::filesystem::path& file,
                         std::chrono::milliseconds limit = kListReaderTimeLimit);

// The child's side, for a program started with kListReaderCommand as its one
// argument (main() hands it here before anything else): reads the request on
// standard input, writes the answer to standard output; the exit code.
inline constexpr std::string_view kListReaderCommand = "--list-reader-child";
int runListReaderChild();

// The parts shared by both systems' children and parents.
namespace isolated {

std::string encodeRequest(const std::string& reader, const std::filesystem::path& file);
// The reader's answer to a request, encoded; a request that makes no sense
// gets an error list.
std::string answerRequest(std::string_view request);
// False when the bytes are not a whole answer.
bool decodeAnswer(std::string_view bytes, BarcodeList& list);

// What became of a child, as the system's part reports it.
struct ChildRun {
    std::string startError;  // the child could not be started (UTF-8)
    bool timedOut = false;
    std::string abnormalEnd;  // how a child that did not end normally ended
    std::string output;       // all it wrote to its answer channel
};

// The system's part (IsolatedRead_posix.cpp, IsolatedRead_win32.cpp).
ChildRun runChild(const std::string& request, std::chrono::milliseconds limit);
std::string readRequest();                   // the child's standard input, whole
bool writeAnswer(const std::string& bytes);  // to the child's standard output

}  // namespace isolated
}  // namespace korvel::check
