#include "wayland/Compositor.h"

#include <pwd.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

namespace korvel::testing {

using namespace std::chrono_literals;

std::vector<std::string> nobodyIfRoot() {
    if (::geteuid() != 0) return {};
    const passwd* nobody = ::getpwnam("nobody");
    if (!nobody) return {};
    return {"setpriv", "--reuid=" + std::to_string(nobody->pw_uid),
            "--regid=" + std::to_string(nobody->pw_gid), "--clear-groups"};
}

bool giveToNobody(const std::string& path) {
    std::error_code ec;
    if (!std::filesystem::exists(path)) std::filesystem::create_directories(path, ec);
    if (ec) return false;
    if (::geteuid() != 0) return true;
    const passwd* nobody = ::getpwnam("nobody");
    return nobody && ::chown(path.c_str(), nobody->pw_uid, nobody->pw_gid) == 0;
}

std::string readLogs(const std::string& folder) {
    std::string all;
    std::error_code ec;
    for (const auto& e : std::filesystem::directory_iterator(folder, ec)) {
        std::ifstream in(e.path());
        all += "--- " + e.path().filename().string() + "\n" +
               std::string(std::istreambuf_iterator<char>(in), {});
    }
    return all;
}

std::vector<std::string> waitLines(const std::string& file, size_t count, int seconds) {
    std::vector<std::string> lines;
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    do {
        lines.clear();
        std::ifstream in(file);
        for (std::string line; std::getline(in, line);) lines.push_back(line);
        if (lines.size() >= count) break;
        std::this_thread::sleep_for(50ms);
    } while (std::chrono::steady_clock::now() < end);
    return lines;
}

}  // namespace korvel::testing
