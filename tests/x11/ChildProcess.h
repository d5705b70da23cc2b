#pragma once
// A child program for X11 tests: started with extra environment, its
// standard output readable line by line, stopped (TERM, then KILL) on scope exit.
#include <sys/types.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

namespace korvel::testing {

class ChildProcess {
public:
    // `keepFd`: a descriptor the child inherits (for Xvfb -displayfd), or -1.
    ChildProcess(std::vector<std::string> argv, std::vector<std::string> env = {}, int keepFd = -1);
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    bool started() const { return pid_ > 0; }
    pid_t pid() const { return pid_; }
    // One line of standard output, without the newline; nullopt on time-out or end.
    std::optional<std::string> readLine(std::chrono::milliseconds limit);
    void stop();

private:
    pid_t pid_ = -1;
    int out_ = -1;
    std::string buffer_;
};

// Reads one line from `fd` within the limit.
std::optional<std::string> readLineFrom(int fd, std::string& buffer,
                                        std::chrono::milliseconds limit);

}  // namespace korvel::testing
