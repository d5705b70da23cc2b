#pragma once
// A small HTTP/1.1 server on 127.0.0.1 for tests: one connection at a time,
// every request recorded, the answer made by the test's handler.
#include <atomic>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace korvel::testsupport {

struct SeenRequest {
    std::string requestLine;  // "GET /path HTTP/1.1"
    std::string method;
    std::string target;   // path and query as sent
    std::string headers;  // header lines, each ending in "\r\n"
    std::string body;

    // Value of the first header with this name (any case), or nullopt-like "" with found=false.
    bool hasHeader(std::string_view name) const;
    std::string header(std::string_view name) const;
    int headerCount(std::string_view name) const;
};

class FakeHttpServer {
public:
    using Handler = std::function<std::string(const SeenRequest&)>;  // returns the raw answer

    explicit FakeHttpServer(Handler handler);
    ~FakeHttpServer();
    FakeHttpServer(const FakeHttpServer&) = delete;
    FakeHttpServer& operator=(const FakeHttpServer&) = delete;

    int port() const { return port_; }
    std::string baseUrl() const;  // "http://127.0.0.1:PORT"
    std::vector<SeenRequest> requests() const;

    // A complete answer with Content-Length and "Connection: close".
    static std::string answer(int status, std::string_view body,
                              std::string_view extraHeaders = "");

private:
    void serve();
    void handle(int client);

    Handler handler_;
    int listener_ = -1;
    int port_ = 0;
    std::atomic<bool> stop_{false};
    mutable std::mutex mutex_;
    std::vector<SeenRequest> requests_;
    std::thread thread_;
};

// A loopback port on which nothing listens (bound once, then released).
int closedPort();

}  // namespace korvel::testsupport
