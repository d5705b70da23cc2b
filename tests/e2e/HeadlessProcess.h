#pragma once
// Starts `korvel --headless` on a free loopback port with a temporary storage
// folder, its standard output and error going to files there; every wait is
// bounded. The process is killed and the folder removed at the end.
#include <signal.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "support/FreePort.h"

namespace korvel::e2e {

using testsupport::freeLoopbackPort;

std::filesystem::path makeTempFolder(const std::string& tag);
std::string readFile(const std::filesystem::path& file);

// Runs `program args...` to its end (bounded); stdout captured.
struct RunResult {
    int exitCode = -1;
    std::string out;
    std::string err;
};
RunResult runProgram(const std::string& program, const std::vector<std::string>& args,
                     int timeoutMs);

class HeadlessProcess {
public:
    // `storage` empty: a new temporary folder (removed at the end).
    explicit HeadlessProcess(std::filesystem::path storage = {});
    ~HeadlessProcess();

    // Starts korvel --headless --storage S --port P [extra]; true once standard
    // error shows that it listens.
    bool start(const std::vector<std::string>& extra = {}, int port = 0);
    int port() const { return port_; }
    const std::filesystem::path& storage() const { return storage_; }
    std::filesystem::path database() const { return storage_ / "data" / "content.db"; }
    std::string out() const { return readFile(storage_.parent_path() / (tag_ + ".out")); }
    std::string err() const { return readFile(storage_.parent_path() / (tag_ + ".err")); }

    bool waitForOut(const std::string& text, int timeoutMs = 5000) const;
    bool waitForErr(const std::string& text, int timeoutMs = 5000) const;
    void signal(int number);
    // Exit code after the process ended by itself within `timeoutMs`.
    std::optional<int> waitExit(int timeoutMs);
    bool running();

private:
    std::filesystem::path root_;
    std::filesystem::path storage_;
    std::string tag_ = "korvel";
    int port_ = 0;
    int pid_ = -1;
    std::optional<int> exitCode_;
};

}  // namespace korvel::e2e
