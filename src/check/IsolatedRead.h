#pragma once
// Runs a list reader in a child process of its own. freexl, which reads .xls
// files, reads past a buffer of its own on some damaged files (found by
// fuzzing), and a small .xlsx file can ask for gigabytes; a reader that
// crashes, hangs or grows there must cost the user one "cannot open" box, not
// the program and the phones it serves.
//
// The parent sends the child a request (a reader's name and a file) and gets
// back the list, both as the bytes of IsolatedRead.cpp. On POSIX systems the
// child is a fork of the caller with its address space capped; on Windows it
// is the program itself started again with kListReaderCommand, in a job
// object that holds it to the limits.
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

#include "check/BarcodeList.h"

namespace korvel::check {

using ListReader = BarcodeList (*)(const std::filesystem::path& file);

// How long a reader may take, and how much memory it may take: beyond what
// the forked program had on POSIX systems, the child's whole commit on
// Windows.
inline constexpr std::chrono::milliseconds kListReaderTimeLimit = std::chrono::seconds(30);
inline constexpr uint64_t kListReaderMemoryBytes = uint64_t{256} << 20;

struct ReadLimits {
    std::chrono::milliseconds time = kListReaderTimeLimit;
    uint64_t memoryBytes = kListReaderMemoryBytes;
};

// The readers a child runs by name: "xls" and "xlsx" are always there; a test
// program adds its own at start-up (parent and child run the same program, so
// both know them).
void addListReader(const std::string& name, ListReader read);

// The named reader's result on `file` as the child produced it; an error when
// the child died or could not be started, a refusal (ListLimits.h) when it
// hung past the time limit (it is killed) or ran out of its memory.
BarcodeList readIsolated(const std::string& reader, const std::filesystem::path& file,
                         ReadLimits limits = {});

// The child's side, for a program started with kListReaderCommand as its one
// argument (main() hands it here before anything else): reads the request on
// standard input, writes the answer to standard output; the exit code.
inline constexpr std::string_view kListReaderCommand = "--list-reader-child";
int runListReaderChild();

// What both systems' children and parents share.
namespace isolated {

std::string encodeRequest(const std::string& reader, const std::filesystem::path& file);
// The reader's answer to a request, encoded; a request that makes no sense
// gets an error list.
std::string answerRequest(std::string_view request);
// The answer's bytes, the same on every system: '1' or '0' for ok, then the
// error and each barcode, each after its length (4 bytes, little endian).
std::string encodeAnswer(const BarcodeList& list);
// False when the bytes are not a whole answer.
bool decodeAnswer(std::string_view bytes, BarcodeList& list);

// The reader's run in the child: its result, or the refusal for a reader that
// ran out of memory.
BarcodeList runReader(const std::function<BarcodeList()>& read);

// What became of a child, as the system reports it.
struct ChildRun {
    std::string startError;  // the child could not be started (UTF-8)
    bool timedOut = false;
    std::string abnormalEnd;  // how a child that did not end normally ended
    std::string output;       // all it wrote to its answer channel
};

// The system's own code (IsolatedRead_posix.cpp, IsolatedRead_win32.cpp).
ChildRun runChild(const std::string& request, ReadLimits limits);
std::string readRequest();                   // the child's standard input, whole
bool writeAnswer(const std::string& bytes);  // to the child's standard output

}  // namespace isolated
}  // namespace korvel::check
