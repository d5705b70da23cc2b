#include "ReceiverProcess.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <thread>
#include <vector>

#include "support/FreePort.h"

extern char** environ;

namespace korvel::bench {

namespace fs = std::filesystem;

std::string slurp(const fs::path& p) {
    std::ifstream in(p);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

const char* frontEndName(FrontEnd front) {
    return front == FrontEnd::Window ? "window" : "headless";
}

bool Receiver::start(const std::string& korvel, const fs::path& storage) {
    port = testsupport::freeLoopbackPort();
    err = storage.parent_path() / "korvel.err";
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_addopen(&fa, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&fa, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    std::string portText = std::to_string(port);
    std::vector<char*> argv{const_cast<char*>(korvel.c_str()),
                            const_cast<char*>("--headless"),
                            const_cast<char*>("--storage"),
                            const_cast<char*>(storage.c_str()),
                            const_cast<char*>("--port"),
                            portText.data(),
                            nullptr};
    int rc = posix_spawn(&pid, korvel.c_str(), &fa, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&fa);
    if (rc != 0) return false;
    // The port asked for may be taken between the probe and the receiver's bind
    // (another program's outgoing connection); the receiver then says which
    // port it moved to, and that is the one the phones use.
    const std::string listening = "正在监听端口 ";
    for (int i = 0; i < 500; ++i) {
        const std::string text = slurp(err);
        const size_t at = text.find(listening);
        if (at != std::string::npos && text.find('\n', at) != std::string::npos) {
            port = std::atoi(text.c_str() + at + listening.size());
            return port > 0;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

bool Receiver::startWindow(const std::string& korvel, const fs::path& storage, int waitMs) {
    port = testsupport::freeLoopbackPort();
    err = storage.parent_path() / "korvel.err";
    const fs::path ready = storage.parent_path() / "korvel.ready";
    fs::remove(ready);
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_addopen(&fa, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&fa, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) env.emplace_back(*e);
    env.push_back("QT_QPA_PLATFORM=offscreen");
    env.push_back("KORVEL_INSTANCE_NAME=korvel-bench-" + std::to_string(getpid()) + "-" +
                  std::to_string(port));
    env.push_back("KORVEL_READY_FILE=" + ready.string());
    std::vector<char*> envp;
    for (std::string& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    std::string portText = std::to_string(port);
    const std::string service = "http://127.0.0.1:9";
    std::vector<char*> argv{const_cast<char*>(korvel.c_str()),
                            const_cast<char*>("--storage"),
                            const_cast<char*>(storage.c_str()),
                            const_cast<char*>("--port"),
                            portText.data(),
                            const_cast<char*>("--service-url"),
                            const_cast<char*>(service.c_str()),
                            nullptr};
    int rc = posix_spawn(&pid, korvel.c_str(), &fa, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&fa);
    if (rc != 0) return false;
    for (int i = 0; i < waitMs / 10; ++i) {
        if (fs::exists(ready)) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

double Receiver::cpuSeconds() const {
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const size_t close = all.rfind(')');
    if (close == std::string::npos) return -1;
    std::istringstream fields(all.substr(close + 2));
    std::string f;
    long long utime = 0, stime = 0;
    for (int i = 3; i <= 15 && fields >> f; ++i) {
        if (i == 14) utime = std::atoll(f.c_str());
        if (i == 15) stime = std::atoll(f.c_str());
    }
    return static_cast<double>(utime + stime) / static_cast<double>(sysconf(_SC_CLK_TCK));
}

long Receiver::peakKb() const {
    std::ifstream in("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(in, line))
        if (line.rfind("VmHWM:", 0) == 0) return std::strtol(line.c_str() + 6, nullptr, 10);
    return -1;
}

int Receiver::stop() {
    kill(pid, SIGTERM);
    int status = 0;
    for (int i = 0; i < 500; ++i) {
        if (waitpid(pid, &status, WNOHANG) == pid)
            return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    kill(pid, SIGKILL);
    waitpid(pid, &status, 0);
    return -1;
}

std::pair<long long, long long> rowsOf(const fs::path& db, const std::string& tag) {
    sqlite3* h = nullptr;
    std::pair<long long, long long> r{-1, -1};
    if (sqlite3_open_v2(db.c_str(), &h, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* st = nullptr;
        const std::string sql =
            "SELECT COUNT(*), COUNT(DISTINCT tiaoma) FROM tiaoma WHERE user LIKE '" + tag + "%'";
        if (sqlite3_prepare_v2(h, sql.c_str(), -1, &st, nullptr) == SQLITE_OK &&
            sqlite3_step(st) == SQLITE_ROW)
            r = {sqlite3_column_int64(st, 0), sqlite3_column_int64(st, 1)};
        sqlite3_finalize(st);
    }
    sqlite3_close(h);
    return r;
}

}  // namespace korvel::bench
