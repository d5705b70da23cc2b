#pragma once
// Runs a list reader in a child process of its own. freexl, which reads .xls
// files, reads past a buffer of its own on some damaged files (found by
// fuzzing); a reader that crashes or hangs there must cost the user one
// "cannot open" box, not the program and the phones it serves.
#include <chrono>
#include <functional>
#include <string>

#include "check/BarcodeList.h"

namespace korvel::check {

// `read`'s result as the child produced it; an error when the child died,
// hung past `limit` (it is killed) or could not be started. Where there are no
// child processes (Windows) `read` runs in place.
BarcodeList readIsolated(const std::function<BarcodeList()>& read, const std::string& what,
                         std::chrono::milliseconds limit = std::chrono::seconds(30));

}  // namespace korvel::check
