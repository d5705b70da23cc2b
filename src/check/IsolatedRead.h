#pragma once
// Runs a list reader in a child process of its own. freexl, which reads .xls
// files, reads past a buffer of its own on some damaged files (found by
// fuzzing), and a small .xlsx file can ask for gigabytes; a reader that
// crashes, hangs or grows there must cost the user one "cannot open" box, not
// the program and the phones it serves.
#include <chrono>
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

#include "check/BarcodeList.h"

namespace korvel::check {

struct ReadLimits {
    std::chrono::milliseconds time = std::chrono::seconds(30);
    // Memory the reader may take beyond what the program had.
    size_t memoryBytes = size_t{256} << 20;
};

// `read`'s result as the child produced it; an error when the child died,
// hung past the time limit (it is killed), ran out of its memory or could not
// be started. Where there are no child processes (Windows) `read` runs in place.
BarcodeList readIsolated(const std::function<BarcodeList()>& read, const std::string& what,
                         ReadLimits limits = {});

// The child's answer as bytes, the same on every system: '1' or '0' for ok,
// then the error and each barcode, each after its length (4 bytes, little
// endian).
std::string encodeList(const BarcodeList& list);
bool decodeList(std::string_view bytes, BarcodeList& list);

// The reader's run in the child: its result, or the refusal for a reader that
// ran out of memory.
BarcodeList runReader(const std::function<BarcodeList()>& read);

}  // namespace korvel::check
