#pragma once
// The ways a user or the system asks the console receiver to end: SIGINT and
// SIGTERM everywhere; on Windows also Ctrl+C, Ctrl+Break and closing the
// console (StopRequests_win32.cpp). Each asks the same stop.
#include <asio/io_context.hpp>
#include <functional>
#include <memory>

namespace korvel::app {

class StopRequests {
public:
    // `requestStop` runs on the thread of `io` or on one of the system's; it
    // should only hand the stop to the receiver's thread.
    StopRequests(asio::io_context& io, std::function<void()> requestStop);
    ~StopRequests();
    StopRequests(const StopRequests&) = delete;
    StopRequests& operator=(const StopRequests&) = delete;

    // The stop was carried out (the phones were told): a console that is
    // being closed may now end the process.
    void finished();

private:
    struct Watch;
    std::unique_ptr<Watch> watch_;
};

// Every phone is a socket: where the system keeps a soft limit on open files
// (often 1,024) below what it allows, the limit is raised.
void raiseOpenFileLimit();

}  // namespace korvel::app
