#pragma once
// `korvel --pick`: on Wayland no program may take a key for the whole
// desktop, so the user binds `korvel --pick` to a key in the compositor. It
// reaches the running receiver of the same storage folder through a local
// socket in $XDG_RUNTIME_DIR (a folder only the user can enter), and the
// receiver does what the Home key does.
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <thread>

namespace korvel::platform {

// The socket of the receiver that uses `storage`; empty (with `error` set)
// when $XDG_RUNTIME_DIR is not set.
std::filesystem::path pickSocketPath(const std::filesystem::path& storage, std::string* error);

// Asks the receiver behind `socket` to pick; true when it took the pick,
// else false with `error` set (UTF-8).
bool sendPick(const std::filesystem::path& socket, std::string* error);

class PickServer {
public:
    // Listens on `socket`; each pick of a program of our own user calls
    // `press` on the server's thread (true: the pick was taken). Null with
    // `error` set when the socket cannot be made or another receiver has it.
    static std::unique_ptr<PickServer> listen(const std::filesystem::path& socket,
                                              std::function<bool()> press, std::string* error);
    ~PickServer();  // stops the thread and removes the socket
    PickServer(const PickServer&) = delete;
    PickServer& operator=(const PickServer&) = delete;

private:
    PickServer(std::filesystem::path socket, int fd, std::function<bool()> press);
    void run();
    void serve(int client);

    std::filesystem::path socket_;
    int fd_;
    int pipe_[2] = {-1, -1};
    std::function<bool()> press_;
    std::thread thread_;
};

}  // namespace korvel::platform
