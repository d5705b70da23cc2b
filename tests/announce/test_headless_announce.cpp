// The receiver without windows announces itself on standard error: the code
// is built once the server listens and again when the public address arrives.
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <thread>

#include "announce/ConnectionPayload.h"
#include "announce/LocalAddresses.h"
#include "http/FakeHttpServer.h"
#include "support/TempFolder.h"

#ifndef KORVEL_BINARY
#error "KORVEL_BINARY must name the korvel program"
#endif

using namespace korvel::testsupport;

namespace {

// korvel with its standard error read line by line; stopped with SIGTERM.
class Receiver {
public:
    explicit Receiver(std::vector<std::string> args) {
        int err[2];
        if (::pipe(err) != 0) return;
        pid_ = ::fork();
        if (pid_ == 0) {
            ::dup2(err[1], 2);
            ::close(err[0]);
            ::close(err[1]);
            std::vector<char*> argv;
            argv.push_back(const_cast<char*>(KORVEL_BINARY));
            for (auto& a : args) argv.push_back(a.data());
            argv.push_back(nullptr);
            ::execv(KORVEL_BINARY, argv.data());
            ::_exit(127);
        }
        ::close(err[1]);
        errFd_ = err[0];
    }
    ~Receiver() {
        if (pid_ > 0) {
            ::kill(pid_, SIGTERM);
            ::waitpid(pid_, nullptr, 0);
        }
        if (errFd_ >= 0) ::close(errFd_);
    }
    // SIGTERM, then the exit status (-1 when it did not end within `limit`).
    int stop(std::chrono::seconds limit) {
        ::kill(pid_, SIGTERM);
        const auto end = std::chrono::steady_clock::now() + limit;
        int status = 0;
        while (::waitpid(pid_, &status, WNOHANG) == 0) {
            if (std::chrono::steady_clock::now() > end) return -1;  // the destructor reaps it
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        pid_ = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    // Reads standard error until `done` holds for what has arrived or `limit` passes.
    template <typename Pred>
    std::string readUntil(Pred done, std::chrono::seconds limit) {
        const auto end = std::chrono::steady_clock::now() + limit;
        char buf[4096];
        while (!done(text_) && std::chrono::steady_clock::now() < end) {
            pollfd p{errFd_, POLLIN, 0};
            if (::poll(&p, 1, 100) <= 0) continue;
            const ssize_t n = ::read(errFd_, buf, sizeof buf);
            if (n <= 0) break;
            text_.append(buf, static_cast<size_t>(n));
        }
        return text_;
    }

private:
    pid_t pid_ = -1;
    int errFd_ = -1;
    std::string text_;
};

bool accepts(int port) {
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = htons(static_cast<uint16_t>(port));
    const bool ok = ::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
    ::close(fd);
    return ok;
}

// The fake service: the first endpoint names 203.0.113.5.
std::string publicAddressIs203(const SeenRequest& r) {
    return r.target == "/api/wanip.php" ? FakeHttpServer::answer(200, "203.0.113.5")
                                        : FakeHttpServer::answer(404, "");
}

TEST(HeadlessAnnounce, CodeCarriesThePublicAddressAndTheListeningPort) {
    FakeHttpServer service(publicAddressIs203);
    const korvel::testsupport::TempFolder folder("korvel-announce-e2e");
    const auto& storage = folder.path();
    const int port = closedPort();

    const std::string payload = korvel::announce::ConnectionPayload(
        korvel::announce::listLocalAddresses(), "203.0.113.5", port);
    const std::string codeLine = "连接码: " + payload + "\n";
    {
        Receiver receiver({"--headless", "--storage", storage.string(), "--port",
                           std::to_string(port), "--service-url", service.baseUrl()});
        const std::string err = receiver.readUntil(
            [&](const std::string& t) { return t.find(codeLine) != std::string::npos; },
            std::chrono::seconds(30));
        ASSERT_NE(err.find(codeLine), std::string::npos) << err;
        EXPECT_TRUE(payload.ends_with("$$203.0.113.5:" + std::to_string(port)));
        EXPECT_TRUE(accepts(port));
        // The drawing follows the payload line.
        EXPECT_NE(err.find("\xE2\x96\x88", err.find(codeLine)), std::string::npos) << err;
        ASSERT_FALSE(service.requests().empty());
        EXPECT_EQ(service.requests()[0].target, "/api/wanip.php");
    }
}

TEST(HeadlessAnnounce, StopsAtOnceWhileTheLookupStillWaits) {
    // A service that takes connections and never answers.
    const int silent = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof addr;
    ASSERT_EQ(::bind(silent, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    ASSERT_EQ(::listen(silent, 8), 0);
    ASSERT_EQ(::getsockname(silent, reinterpret_cast<sockaddr*>(&addr), &len), 0);
    const std::string url = "http://127.0.0.1:" + std::to_string(ntohs(addr.sin_port));
    const korvel::testsupport::TempFolder folder("korvel-announce-stop");
    const auto& storage = folder.path();
    {
        Receiver receiver({"--headless", "--storage", storage.string(), "--port",
                           std::to_string(closedPort()), "--service-url", url});
        const std::string err = receiver.readUntil(
            [](const std::string& t) { return t.find("连接码: ") != std::string::npos; },
            std::chrono::seconds(30));
        ASSERT_NE(err.find("连接码: "), std::string::npos) << err;
        EXPECT_EQ(receiver.stop(std::chrono::seconds(10)), 0);
    }
    ::close(silent);
}

}  // namespace

namespace {

// Runs korvel to its end (killed after `limit`); returns its exit status or -1.
int runKorvel(std::vector<std::string> args, std::chrono::seconds limit) {
    const pid_t pid = ::fork();
    if (pid == 0) {
        std::vector<char*> argv;
        argv.push_back(const_cast<char*>(KORVEL_BINARY));
        for (auto& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        ::execv(KORVEL_BINARY, argv.data());
        ::_exit(127);
    }
    const auto end = std::chrono::steady_clock::now() + limit;
    int status = 0;
    while (::waitpid(pid, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > end) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, &status, 0);
            return -1;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string zbarRead(const std::filesystem::path& picture) {
    std::string out;
    if (FILE* p = ::popen(("zbarimg --raw -q " + picture.string() + " 2>/dev/null").c_str(), "r")) {
        char buf[512];
        size_t n;
        while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
        ::pclose(p);
    }
    if (!out.empty() && out.back() == '\n') out.pop_back();
    return out;
}

TEST(QrCommandWithoutText, DrawsTheConnectionCodeForTheStoredOrGivenPort) {
    FakeHttpServer service(publicAddressIs203);
    const korvel::testsupport::TempFolder folder("korvel-announce-qr");
    const auto& storage = folder.path();
    const auto picture = storage / "code.bmp";
    const auto local = korvel::announce::listLocalAddresses();
    // A port held by a running receiver is the port it announces.
    const int running = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    socklen_t len = sizeof addr;
    ASSERT_EQ(::bind(running, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    ASSERT_EQ(::listen(running, 1), 0);
    ASSERT_EQ(::getsockname(running, reinterpret_cast<sockaddr*>(&addr), &len), 0);
    const int held = ntohs(addr.sin_port);
    // Port 111 needs privilege on most machines for a normal user: then +10000.
    const int probe = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in low{};
    low.sin_family = AF_INET;
    low.sin_port = htons(111);
    const bool lowRefused =
        ::bind(probe, reinterpret_cast<sockaddr*>(&low), sizeof low) != 0 && errno == EACCES;
    ::close(probe);

    struct Case {
        const char* name;
        std::string stored;  // [设置] 监听端口
        std::vector<std::string> portArgs;
        int port;
    };
    const Case cases[] = {
        {"stored port", "2345", {}, 2345},
        {"--port", "2345", {"--port", "4321"}, 4321},
        {"one-digit port moves to 111", "5", {}, lowRefused ? 10111 : 111},
        {"port of the running receiver", std::to_string(held), {}, held},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // In GBK, as the settings file keeps it.
        std::ofstream(storage / "config.ini", std::ios::binary)
            << "[\xC9\xE8\xD6\xC3]\r\n\xBC\xE0\xCC\xFD\xB6\xCB\xBF\xDA=" << c.stored << "\r\n";
        std::vector<std::string> args = {"qr",
                                         "--out",
                                         picture.string(),
                                         "--storage",
                                         storage.string(),
                                         "--service-url",
                                         service.baseUrl()};
        args.insert(args.end(), c.portArgs.begin(), c.portArgs.end());
        ASSERT_EQ(runKorvel(args, std::chrono::seconds(60)), 0);
        EXPECT_EQ(zbarRead(picture),
                  korvel::announce::ConnectionPayload(local, "203.0.113.5", c.port));
    }
    ::close(running);
}

}  // namespace
