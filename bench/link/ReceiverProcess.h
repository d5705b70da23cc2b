#pragma once
// `korvel --headless` (or the window, offscreen) as a child process of a benchmark: a free loopback
// port, standard error to a file beside the storage folder, its peak memory, and a stop by SIGTERM
// (SIGKILL after 5 s).
#include <sys/types.h>

#include <filesystem>
#include <string>
#include <utility>

namespace korvel::bench {

std::string slurp(const std::filesystem::path& file);

// Rows of table tiaoma in `db` whose user starts with `tag`, and how many
// distinct barcodes they hold; -1 each when the file cannot be read.
std::pair<long long, long long> rowsOf(const std::filesystem::path& db, const std::string& tag);

enum class FrontEnd { Headless, Window };
const char* frontEndName(FrontEnd front);

struct Receiver {
    pid_t pid = -1;
    int port = 0;
    std::filesystem::path err;
    // True once standard error says it listens (within 5 s).
    bool start(const std::string& korvel, const std::filesystem::path& storage);
    // The window instead (offscreen, an instance name of its own): true once it
    // says it is ready (within `waitMs`).
    bool startWindow(const std::string& korvel, const std::filesystem::path& storage,
                     int waitMs = 5000);
    // Either front end: the window gets 60 s, a first start on a loaded machine.
    bool start(const std::string& korvel, const std::filesystem::path& storage, FrontEnd front) {
        return front == FrontEnd::Window ? startWindow(korvel, storage, 60000)
                                         : start(korvel, storage);
    }
    // VmHWM in kB, or -1.
    long peakKb() const;
    // User and system CPU seconds so far, or -1.
    double cpuSeconds() const;
    // The exit code, or -1 when it had to be killed.
    int stop();
};

}  // namespace korvel::bench
