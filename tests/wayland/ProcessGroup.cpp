#include "wayland/ProcessGroup.h"

#include <signal.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

namespace korvel::testing {

namespace {

// Whether a process of group `group` still runs (zombies count as gone).
bool groupRuns(pid_t group) {
    std::error_code ec;
    for (const auto& e : std::filesystem::directory_iterator("/proc", ec)) {
        std::ifstream in(e.path() / "stat");
        std::string line;
        if (!std::getline(in, line)) continue;
        // pid (comm) state ppid pgrp ...: comm may hold spaces and parentheses.
        std::istringstream rest(line.substr(line.rfind(')') + 1));
        char state = 0;
        pid_t parent = 0;
        pid_t pgrp = 0;
        if (rest >> state >> parent >> pgrp && pgrp == group && state != 'Z') return true;
    }
    return false;
}

}  // namespace

void stopProcessGroup(ChildProcess& leader) {
    if (!leader.started()) return;
    // setsid ran in the child itself, so the group's number is the child's.
    const pid_t group = leader.pid();
    ::kill(-group, SIGTERM);
    leader.stop();
    for (int i = 0; i < 100 && groupRuns(group); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    ::kill(-group, SIGKILL);
}

}  // namespace korvel::testing
