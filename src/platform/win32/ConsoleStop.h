#pragma once
// Ctrl+C, Ctrl+Break and closing the console window end the program the way
// SIGTERM does on Linux. Windows ends the process as soon as the handler of a
// console close returns (and after about 5 s in any case), so for a close
// the handler waits until the program says it has finished.
#include <functional>

namespace korvel::platform {

class ConsoleStop {
public:
    // `requestStop` runs on the system's handler thread for each event; it
    // should only hand the stop to the program's own thread.
    explicit ConsoleStop(std::function<void()> requestStop);
    ~ConsoleStop();  // the handler is removed
    ConsoleStop(const ConsoleStop&) = delete;
    ConsoleStop& operator=(const ConsoleStop&) = delete;

    bool installed() const { return installed_; }
    // The program has done what a stop asks (the phones were told); a close
    // of the console may now end the process.
    void finished();

private:
    bool installed_ = false;
};

}  // namespace korvel::platform
