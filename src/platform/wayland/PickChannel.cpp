#include "platform/wayland/PickChannel.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace korvel::platform {

namespace {

constexpr int kAnswerWaitMs = 5000;  // a pick is answered once the window is picked

bool address(const std::filesystem::path& socket, sockaddr_un& out) {
    out = {};
    out.sun_family = AF_UNIX;
    const std::string s = socket.string();
    if (s.size() >= sizeof out.sun_path) return false;
    std::memcpy(out.sun_path, s.c_str(), s.size() + 1);
    return true;
}

int connectTo(const std::filesystem::path& socket) {
    sockaddr_un a;
    if (!address(socket, a)) return -1;
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return -1;
    if (::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// One line (without its newline) within the wait, or empty.
std::string readLine(int fd, int waitMs) {
    std::string line;
    char c;
    while (line.size() < 64) {
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, waitMs) <= 0) return {};
        const ssize_t n = ::read(fd, &c, 1);
        if (n <= 0 || c == '\n') break;
        line += c;
    }
    return line;
}

void writeAll(int fd, const std::string& text) {
    std::size_t done = 0;
    while (done < text.size()) {
        const ssize_t n = ::send(fd, text.data() + done, text.size() - done, MSG_NOSIGNAL);
        if (n <= 0) return;
        done += static_cast<std::size_t>(n);
    }
}

}  // namespace

std::filesystem::path pickSocketPath(const std::filesystem::path& storage, std::string* error) {
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (!runtime || !*runtime) {
        if (error) *error = "XDG_RUNTIME_DIR is not set";
        return {};
    }
    std::error_code ec;
    std::filesystem::path folder = std::filesystem::weakly_canonical(storage, ec);
    if (ec) folder = std::filesystem::absolute(storage, ec);
    // FNV-1a of the folder's path: one socket per storage folder, short enough for sun_path.
    std::uint64_t h = 1469598103934665603ull;
    for (unsigned char c : folder.string()) h = (h ^ c) * 1099511628211ull;
    char name[40];
    std::snprintf(name, sizeof name, "korvel-pick-%016llx", static_cast<unsigned long long>(h));
    return std::filesystem::path(runtime) / name;
}

bool sendPick(const std::filesystem::path& socket, std::string* error) {
    const int fd = connectTo(socket);
    if (fd < 0) {
        if (error) *error = "no receiver runs for this storage folder";
        return false;
    }
    writeAll(fd, "pick\n");
    const std::string answer = readLine(fd, kAnswerWaitMs);
    ::close(fd);
    if (answer == "ok") return true;
    if (error)
        *error = answer == "off" ? "the receiver runs without typing (no desktop to type into)"
                                 : "the receiver did not answer";
    return false;
}

std::unique_ptr<PickServer> PickServer::listen(const std::filesystem::path& socket,
                                               std::function<bool()> press, std::string* error) {
    sockaddr_un a;
    if (!address(socket, a)) {
        if (error) *error = "the socket's path is too long: " + socket.string();
        return nullptr;
    }
    if (const int other = connectTo(socket); other >= 0) {
        ::close(other);
        if (error) *error = "another receiver answers picks for this storage folder";
        return nullptr;
    }
    ::unlink(socket.c_str());  // left by a receiver that ended without cleaning up
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 ||
        ::listen(fd, 4) != 0) {
        if (error) *error = "cannot listen on " + socket.string() + ": " + std::strerror(errno);
        if (fd >= 0) ::close(fd);
        return nullptr;
    }
    std::unique_ptr<PickServer> server(new PickServer(socket, fd, std::move(press)));
    if (::pipe2(server->pipe_, O_CLOEXEC) != 0) {
        if (error) *error = "cannot make a pipe";
        return nullptr;
    }
    server->thread_ = std::thread([s = server.get()] { s->run(); });
    return server;
}

PickServer::PickServer(std::filesystem::path socket, int fd, std::function<bool()> press)
    : socket_(std::move(socket)), fd_(fd), press_(std::move(press)) {}

PickServer::~PickServer() {
    if (thread_.joinable()) {
        const char byte = 0;
        [[maybe_unused]] auto n = ::write(pipe_[1], &byte, 1);
        thread_.join();
    }
    ::close(fd_);
    ::unlink(socket_.c_str());
    for (int fd : pipe_)
        if (fd >= 0) ::close(fd);
}

void PickServer::run() {
    for (;;) {
        pollfd fds[2] = {{fd_, POLLIN, 0}, {pipe_[0], POLLIN, 0}};
        if (::poll(fds, 2, -1) < 0) {
            if (errno == EINTR) continue;
            return;
        }
        if (fds[1].revents) return;
        if (!(fds[0].revents & POLLIN)) continue;
        const int client = ::accept4(fd_, nullptr, nullptr, SOCK_CLOEXEC);
        if (client < 0) continue;
        serve(client);
        ::close(client);
    }
}

void PickServer::serve(int client) {
    // Only programs of our own user may pick (the folder is private as well).
    ucred peer{};
    socklen_t size = sizeof peer;
    if (::getsockopt(client, SOL_SOCKET, SO_PEERCRED, &peer, &size) != 0 || peer.uid != ::getuid())
        return;
    if (readLine(client, 1000) != "pick") return;
    writeAll(client, press_() ? "ok\n" : "off\n");
}

}  // namespace korvel::platform
