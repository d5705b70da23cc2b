#include "e2e/HeadlessProcess.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <sstream>
#include <thread>

#include "support/FreePort.h"

extern char** environ;

namespace korvel::e2e {
namespace {

using Clock = std::chrono::steady_clock;

bool waitFor(const std::function<bool()>& done, int timeoutMs) {
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    while (Clock::now() < deadline) {
        if (done()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return done();
}

int spawn(const std::string& program, const std::vector<std::string>& args,
          const std::filesystem::path& outFile, const std::filesystem::path& errFile) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, outFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0644);
    posix_spawn_file_actions_addopen(&actions, 2, errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0644);
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(program.c_str()));
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    pid_t pid = -1;
    int rc = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    return rc == 0 ? pid : -1;
}

std::optional<int> reap(int pid, int timeoutMs) {
    int status = 0;
    std::optional<int> code;
    waitFor(
        [&] {
            pid_t r = waitpid(pid, &status, WNOHANG);
            if (r == pid) code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            return code.has_value();
        },
        timeoutMs);
    return code;
}

}  // namespace

std::filesystem::path makeTempFolder(const std::string& tag) {
    std::string pattern =
        (std::filesystem::temp_directory_path() / ("korvel-" + tag + "-XXXXXX")).string();
    char* made = mkdtemp(pattern.data());
    return made ? std::filesystem::path(made) : std::filesystem::path();
}

std::string readFile(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

RunResult runProgram(const std::string& program, const std::vector<std::string>& args,
                     int timeoutMs) {
    RunResult r;
    std::filesystem::path dir = makeTempFolder("run");
    int pid = spawn(program, args, dir / "out", dir / "err");
    if (pid > 0) {
        std::optional<int> code = reap(pid, timeoutMs);
        if (!code) {
            kill(pid, SIGKILL);
            reap(pid, 2000);
        }
        r.exitCode = code.value_or(-1);
    }
    r.out = readFile(dir / "out");
    r.err = readFile(dir / "err");
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
    return r;
}

HeadlessProcess::HeadlessProcess(std::filesystem::path storage) {
    root_ = makeTempFolder("e2e");
    storage_ = storage.empty() ? root_ / "storage" : storage;
    // Receivers that share a storage folder keep their own output files.
    static std::atomic<int> instances{0};
    tag_ = "korvel-" + std::to_string(++instances);
}

HeadlessProcess::~HeadlessProcess() {
    if (pid_ > 0) {
        kill(pid_, SIGKILL);
        reap(pid_, 5000);
    }
    std::error_code ec;
    std::filesystem::remove_all(root_, ec);
}

bool HeadlessProcess::start(const std::vector<std::string>& extra, int port) {
    port_ = port ? port : korvel::testsupport::freeLoopbackPort();
    std::vector<std::string> args{"--headless", "--storage", storage_.string(), "--port",
                                  std::to_string(port_)};
    args.insert(args.end(), extra.begin(), extra.end());
    // Output files sit beside the storage folder so a storage that is not a
    // folder still gets them.
    const std::filesystem::path outDir = storage_.parent_path();
    pid_ = spawn(KORVEL_BIN, args, outDir / (tag_ + ".out"), outDir / (tag_ + ".err"));
    if (pid_ <= 0) return false;
    // Listening, or ended (a start-up failure) - whichever comes first.
    const std::string mark = "正在监听端口 ";
    waitFor([&] { return err().find(mark) != std::string::npos || !running(); }, 5000);
    const std::string text = err();
    const size_t at = text.find(mark);
    if (at == std::string::npos) return false;
    // The port actually bound: another program may have taken the free one meanwhile.
    port_ = std::atoi(text.c_str() + at + mark.size());
    return port_ > 0;
}

bool HeadlessProcess::waitForOut(const std::string& text, int timeoutMs) const {
    return waitFor([&] { return out().find(text) != std::string::npos; }, timeoutMs);
}

bool HeadlessProcess::waitForErr(const std::string& text, int timeoutMs) const {
    return waitFor([&] { return err().find(text) != std::string::npos; }, timeoutMs);
}

void HeadlessProcess::signal(int number) {
    if (pid_ > 0) kill(pid_, number);
}

std::optional<int> HeadlessProcess::waitExit(int timeoutMs) {
    if (pid_ <= 0) return exitCode_;
    std::optional<int> code = reap(pid_, timeoutMs);
    if (code) {
        pid_ = -1;
        exitCode_ = code;
    }
    return code;
}

bool HeadlessProcess::running() {
    if (pid_ <= 0) return false;
    std::optional<int> code = reap(pid_, 0);
    if (!code) return true;
    exitCode_ = code;
    pid_ = -1;
    return false;
}

}  // namespace korvel::e2e
