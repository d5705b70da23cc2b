#include "http/FakeHttpServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cctype>
#include <stdexcept>

namespace korvel::testsupport {
namespace {

constexpr int kReadTimeoutMs = 5000;

int boundLoopbackSocket(int& port) {
    int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) throw std::runtime_error("socket failed");
    int yes = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = 0;
    if (::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
        ::close(fd);
        throw std::runtime_error("bind failed");
    }
    socklen_t len = sizeof addr;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
    port = ntohs(addr.sin_port);
    return fd;
}

std::string lower(std::string_view s) {
    std::string out(s);
    for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

std::vector<std::pair<std::string, std::string>> headerPairs(std::string_view headers) {
    std::vector<std::pair<std::string, std::string>> out;
    size_t start = 0;
    while (start < headers.size()) {
        size_t end = headers.find("\r\n", start);
        if (end == std::string_view::npos) end = headers.size();
        std::string_view line = headers.substr(start, end - start);
        start = end + 2;
        const size_t colon = line.find(':');
        if (colon == std::string_view::npos) continue;
        std::string_view value = line.substr(colon + 1);
        while (!value.empty() && value.front() == ' ') value.remove_prefix(1);
        out.emplace_back(lower(line.substr(0, colon)), std::string(value));
    }
    return out;
}

}  // namespace

bool SeenRequest::hasHeader(std::string_view name) const { return headerCount(name) > 0; }

std::string SeenRequest::header(std::string_view name) const {
    for (auto& [n, v] : headerPairs(headers))
        if (n == lower(name)) return v;
    return {};
}

int SeenRequest::headerCount(std::string_view name) const {
    int count = 0;
    for (auto& [n, v] : headerPairs(headers))
        if (n == lower(name)) ++count;
    return count;
}

FakeHttpServer::FakeHttpServer(Handler handler) : handler_(std::move(handler)) {
    listener_ = boundLoopbackSocket(port_);
    ::listen(listener_, 16);
    thread_ = std::thread([this] { serve(); });
}

FakeHttpServer::~FakeHttpServer() {
    stop_ = true;
    thread_.join();
    ::close(listener_);
}

std::string FakeHttpServer::baseUrl() const { return "http://127.0.0.1:" + std::to_string(port_); }

std::vector<SeenRequest> FakeHttpServer::requests() const {
    std::lock_guard lock(mutex_);
    return requests_;
}

std::string FakeHttpServer::answer(int status, std::string_view body,
                                   std::string_view extraHeaders) {
    std::string out =
        "HTTP/1.1 " + std::to_string(status) + (status < 400 ? " OK" : " Error") + "\r\n";
    out += "Content-Length: " + std::to_string(body.size()) + "\r\nConnection: close\r\n";
    out += extraHeaders;
    out += "\r\n";
    out += body;
    return out;
}

void FakeHttpServer::serve() {
    while (!stop_) {
        pollfd p{listener_, POLLIN, 0};
        if (::poll(&p, 1, 50) <= 0) continue;
        int client = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
        if (client < 0) continue;
        handle(client);
        ::close(client);
    }
}

void FakeHttpServer::handle(int client) {
    std::string data;
    size_t headerEnd = std::string::npos;
    size_t wanted = 0;
    char buf[4096];
    while (true) {
        if (headerEnd != std::string::npos && data.size() >= headerEnd + 4 + wanted) break;
        pollfd p{client, POLLIN, 0};
        if (::poll(&p, 1, kReadTimeoutMs) <= 0) return;
        ssize_t n = ::recv(client, buf, sizeof buf, 0);
        if (n <= 0) return;
        data.append(buf, static_cast<size_t>(n));
        if (headerEnd == std::string::npos &&
            (headerEnd = data.find("\r\n\r\n")) != std::string::npos) {
            SeenRequest probe;
            probe.headers = data.substr(0, headerEnd + 2);
            const std::string length = probe.header("Content-Length");
            wanted = length.empty() ? 0 : std::stoul(length);
        }
    }
    SeenRequest req;
    const size_t lineEnd = data.find("\r\n");
    req.requestLine = data.substr(0, lineEnd);
    req.headers = data.substr(lineEnd + 2, headerEnd + 2 - (lineEnd + 2));
    req.body = data.substr(headerEnd + 4, wanted);
    const size_t sp1 = req.requestLine.find(' ');
    const size_t sp2 = req.requestLine.find(' ', sp1 + 1);
    req.method = req.requestLine.substr(0, sp1);
    req.target = req.requestLine.substr(sp1 + 1, sp2 - sp1 - 1);
    {
        std::lock_guard lock(mutex_);
        requests_.push_back(req);
    }
    const std::string reply = handler_(req);
    size_t sent = 0;
    while (sent < reply.size()) {
        ssize_t n = ::send(client, reply.data() + sent, reply.size() - sent, MSG_NOSIGNAL);
        if (n <= 0) return;
        sent += static_cast<size_t>(n);
    }
    ::shutdown(client, SHUT_WR);
}

int closedPort() {
    int port = 0;
    int fd = boundLoopbackSocket(port);
    ::close(fd);
    return port;
}

}  // namespace korvel::testsupport
