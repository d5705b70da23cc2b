#include "check/IsolatedRead.h"

#ifndef _WIN32
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#endif

namespace korvel::check {

#ifdef _WIN32

BarcodeList readIsolated(const std::function<BarcodeList()>& read, const std::string&,
                         std::chrono::milliseconds) {
    return read();
}

#else

namespace {

// The result as bytes: ok, then the error and each barcode, each with its length.
void putText(std::string& out, const std::string& s) {
    const uint32_t n = static_cast<uint32_t>(s.size());
    out.append(reinterpret_cast<const char*>(&n), sizeof n);
    out += s;
}

bool getText(std::string_view& in, std::string& s) {
    uint32_t n = 0;
    if (in.size() < sizeof n) return false;
    std::memcpy(&n, in.data(), sizeof n);
    in.remove_prefix(sizeof n);
    if (in.size() < n) return false;
    s.assign(in.substr(0, n));
    in.remove_prefix(n);
    return true;
}

std::string encode(const BarcodeList& list) {
    std::string out(1, list.ok ? '1' : '0');
    putText(out, list.error);
    for (const std::string& b : list.barcodes) putText(out, b);
    return out;
}

bool decode(std::string_view in, BarcodeList& list) {
    if (in.empty()) return false;
    list.ok = in.front() == '1';
    in.remove_prefix(1);
    if (!getText(in, list.error)) return false;
    std::string b;
    while (!in.empty()) {
        if (!getText(in, b)) return false;
        list.barcodes.push_back(b);
    }
    return true;
}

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

}  // namespace

BarcodeList readIsolated(const std::function<BarcodeList()>& read, const std::string& what,
                         std::chrono::milliseconds limit) {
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
        writeAll(fds[1], encode(read()));
        ::_exit(0);
    }
    ::close(fds[1]);
    std::string bytes;
    bool timedOut = false;
    const auto deadline = std::chrono::steady_clock::now() + limit;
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
    if (timedOut) return failed(what, "the reader did not finish");
    if (WIFSIGNALED(status))
        return failed(what, "the reader stopped with signal " + std::to_string(WTERMSIG(status)));
    BarcodeList list;
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 || !decode(bytes, list))
        return failed(what, "the reader failed");
    return list;
}

#endif

}  // namespace korvel::check
