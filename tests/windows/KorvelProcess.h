#pragma once
// korvelc.exe --headless as a child process on a free loopback port, with a
// storage folder of its own (removed at the end) and its output in files.
#include <windows.h>

#include <chrono>
#include <filesystem>
#include <string>

namespace korvel::wintest {

class KorvelProcess {
public:
    // `configIni`: GBK content of config.ini, `rulesTxt`: UTF-8 content of
    // rules.txt, each written before the start (empty: none).
    explicit KorvelProcess(const std::string& configIni = {}, const std::string& rulesTxt = {});
    ~KorvelProcess();  // ends the process and removes the folder

    // Starts it; true once standard error shows that it listens.
    bool start(std::chrono::milliseconds limit);
    int port() const { return port_; }
    std::string err() const;  // standard error so far (UTF-8)
    std::string out() const;  // standard output so far (UTF-8)

private:
    std::filesystem::path folder_;
    int port_ = 0;
    PROCESS_INFORMATION process_{};
};

// A loopback port nobody listens on now.
int freeLoopbackPort();

}  // namespace korvel::wintest
