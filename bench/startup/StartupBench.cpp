// Start-up of the desktop program: from the process start to the server listening
// with the window shown (the program writes that moment to KORVEL_READY_FILE),
// and its resident memory once idle. Runs offscreen; prints the median of N runs.
//
//   bench_startup [RUNS] [IDLE_MS]      (defaults 9 runs, 2000 ms idle)
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "support/FreePort.h"

extern char** environ;

namespace {

using Clock = std::chrono::system_clock;

long long nowMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now().time_since_epoch())
        .count();
}

long residentKb(pid_t pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("VmRSS:", 0) == 0) return std::atol(line.c_str() + 6);
    return -1;
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

}  // namespace

int main(int argc, char** argv) {
    const int runs = argc > 1 ? std::atoi(argv[1]) : 9;
    const int idleMs = argc > 2 ? std::atoi(argv[2]) : 2000;
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("korvel-startup-" + std::to_string(::getpid()));
    std::vector<double> startMs, rssMb;
    for (int r = 0; r < runs; ++r) {
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder);
        const std::string ready = (folder / "ready").string();
        const std::string storage = (folder / "store").string();
        const std::string port = std::to_string(korvel::testsupport::freeLoopbackPort());
        std::vector<std::string> args = {
            KORVEL_BIN,      "--storage",         storage, "--port", port,
            "--service-url", "http://127.0.0.1:9"};
        std::vector<std::string> env = {
            "QT_QPA_PLATFORM=offscreen", "KORVEL_READY_FILE=" + ready,
            "KORVEL_INSTANCE_NAME=korvel-bench-" + std::to_string(::getpid())};
        for (char** e = environ; *e; ++e) {
            const std::string s = *e;
            if (s.rfind("QT_QPA_PLATFORM=", 0) && s.rfind("KORVEL_", 0)) env.push_back(s);
        }
        std::vector<char*> argvC, envC;
        for (auto& a : args) argvC.push_back(a.data());
        argvC.push_back(nullptr);
        for (auto& e : env) envC.push_back(e.data());
        envC.push_back(nullptr);

        const long long started = nowMs();
        pid_t pid = 0;
        posix_spawn_file_actions_t quiet;  // the program's own notes would bury the figures
        posix_spawn_file_actions_init(&quiet);
        posix_spawn_file_actions_addopen(&quiet, 1, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&quiet, 2, "/dev/null", O_WRONLY, 0);
        const int spawned =
            posix_spawn(&pid, KORVEL_BIN, &quiet, nullptr, argvC.data(), envC.data());
        posix_spawn_file_actions_destroy(&quiet);
        if (spawned != 0) {
            std::perror("posix_spawn");
            return 1;
        }
        long long readyAt = 0;
        for (int i = 0; i < 2000 && !readyAt; ++i) {
            std::ifstream in(ready);
            long long t = 0;
            if (in >> t)
                readyAt = t;
            else
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        if (!readyAt) {
            std::fprintf(stderr, "run %d: the program did not get ready\n", r + 1);
            ::kill(pid, SIGKILL);
            ::waitpid(pid, nullptr, 0);
            return 1;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(idleMs));
        const long kb = residentKb(pid);
        ::kill(pid, SIGTERM);
        ::waitpid(pid, nullptr, 0);
        startMs.push_back(static_cast<double>(readyAt - started));
        rssMb.push_back(kb / 1024.0);
        std::printf("run %d: ready after %lld ms, VmRSS %.1f MB\n", r + 1, readyAt - started,
                    kb / 1024.0);
    }
    std::filesystem::remove_all(folder);
    std::printf("median start-up to listening with the window shown: %.0f ms (target <= 400)\n",
                median(startMs));
    std::printf("median resident memory idle: %.1f MB (target <= 80)\n", median(rssMb));
    return 0;
}
