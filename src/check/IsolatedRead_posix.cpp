// The child is a fork of the caller with its address space capped: it
// answers the request and ends with _exit, so no exit handler of the parent
// runs in it.
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>

#include "check/IsolatedRead.h"

namespace korvel::check::isolated {
namespace {

bool writeAll(int fd, const std::string& bytes) {
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += static_cast<size_t>(n);
    }
    return true;
}

// The address space the process has now (the forked copy of the program's).
uint64_t addressSpaceNow() {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);) {
        if (line.rfind("VmSize:", 0) == 0) return std::stoull(line.substr(7)) * 1024;  // kB
    }
    return 0;
}

// In the child: what it may add to the program's address space.
void capMemory(uint64_t bytes) {
    const uint64_t now = addressSpaceNow();
    if (now == 0) return;
    const rlimit cap{now + bytes, now + bytes};
    ::setrlimit(RLIMIT_AS, &cap);
}

}  // namespace

ChildRun runChild(const std::string& request, ReadLimits limits) {
    ChildRun run;
    int fds[2];
    if (::pipe(fds) != 0) {
        run.startError = std::strerror(errno);
        return run;
    }
    const pid_t pid = ::fork();
    if (pid < 0) {
        run.startError = std::strerror(errno);
        ::close(fds[0]);
        ::close(fds[1]);
        return run;
    }
    if (pid == 0) {
        ::close(fds[0]);
        capMemory(limits.memoryBytes);
        writeAll(fds[1], answerRequest(request));
        ::_exit(0);
    }
    ::close(fds[1]);
    const auto deadline = std::chrono::steady_clock::now() + limits.time;
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) {
            run.timedOut = true;
            break;
        }
        pollfd p{fds[0], POLLIN, 0};
        const int ready = ::poll(&p, 1, static_cast<int>(left.count()));
        if (ready < 0 && errno == EINTR) continue;
        if (ready <= 0) continue;  // the deadline check above ends it
        char buf[65536];
        const ssize_t n = ::read(fds[0], buf, sizeof buf);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        run.output.append(buf, static_cast<size_t>(n));
    }
    ::close(fds[0]);
    if (run.timedOut) ::kill(pid, SIGKILL);
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    if (run.timedOut) return run;
    if (WIFSIGNALED(status))
        run.abnormalEnd = "signal " + std::to_string(WTERMSIG(status));
    else if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        run.abnormalEnd = "exit status " + std::to_string(WEXITSTATUS(status));
    return run;
}

std::string readRequest() {
    std::string bytes;
    char buf[4096];
    for (;;) {
        const ssize_t n = ::read(STDIN_FILENO, buf, sizeof buf);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        bytes.append(buf, static_cast<size_t>(n));
    }
    return bytes;
}

bool writeAnswer(const std::string& bytes) { return writeAll(STDOUT_FILENO, bytes); }

}  // namespace korvel::check::isolated
