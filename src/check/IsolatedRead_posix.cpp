// The reader runs in a forked child with its memory capped; its answer comes
// back through a pipe, read here against the time limit.
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>

#include "check/IsolatedRead.h"
#include "check/ListLimits.h"

namespace korvel::check {
namespace {

void writeAll(int fd, const std::string& bytes) {
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return;
        done += static_cast<size_t>(n);
    }
}

BarcodeList failed(const std::string& what, const std::string& why) {
    BarcodeList list;
    list.error = "cannot read " + what + ": " + why;
    return list;
}

BarcodeList refused(const std::string& why) {
    BarcodeList list;
    list.error = why;
    return list;
}

// The address space the process has now (the forked copy of the program's).
size_t addressSpaceNow() {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);) {
        if (line.rfind("VmSize:", 0) == 0) return std::stoul(line.substr(7)) * 1024;  // kB
    }
    return 0;
}

// In the child: what it may add to the program's address space.
void capMemory(size_t bytes) {
    const size_t now = addressSpaceNow();
    if (now == 0) return;
    const rlimit cap{now + bytes, now + bytes};
    ::setrlimit(RLIMIT_AS, &cap);
}

}  // namespace

BarcodeList readIsolated(const std::function<BarcodeList()>& read, const std::string& what,
                         ReadLimits limits) {
    int fds[2];
    if (::pipe(fds) != 0) return failed(what, std::strerror(errno));
    const pid_t pid = ::fork();
    if (pid < 0) {
        ::close(fds[0]);
        ::close(fds[1]);
        return failed(what, std::strerror(errno));
    }
    if (pid == 0) {
        // The child only reads, reports and ends; no exit handlers of the parent run.
        ::close(fds[0]);
        capMemory(limits.memoryBytes);
        writeAll(fds[1], encodeList(runReader(read)));
        ::_exit(0);
    }
    ::close(fds[1]);
    std::string bytes;
    bool timedOut = false;
    const auto deadline = std::chrono::steady_clock::now() + limits.time;
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) {
            timedOut = true;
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
        bytes.append(buf, static_cast<size_t>(n));
    }
    ::close(fds[0]);
    if (timedOut) ::kill(pid, SIGKILL);
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    if (timedOut) return refused(tookTooLong());
    if (WIFSIGNALED(status))
        return failed(what, "the reader stopped with signal " + std::to_string(WTERMSIG(status)));
    BarcodeList list;
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 || !decodeList(bytes, list))
        return failed(what, "the reader failed");
    return list;
}

}  // namespace korvel::check
