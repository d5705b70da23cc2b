#pragma once
// korvelc.exe --headless as a child process on a free loopback port, with a
// storage folder of its own (removed at the end) and its output in files.
#include <windows.h>

#include <chrono>
#include <filesystem>
#include <optional>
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
    // Starts the window (no --headless); true once its main window, titled
    // `title`, is there. The window's port is port(); it may not listen yet.
    bool startWindow(const std::wstring& title, std::chrono::milliseconds limit);
    HWND window() const { return window_; }
    // Starts korvel.exe again with the same arguments; its exit code, or
    // none when it has not ended within `limit`.
    std::optional<DWORD> startAgain(std::chrono::milliseconds limit) const;
    // The exit code once the process ended within `limit`.
    std::optional<DWORD> waitForExit(std::chrono::milliseconds limit);
    HANDLE process() const { return process_.hProcess; }
    DWORD processId() const { return process_.dwProcessId; }
    int port() const { return port_; }
    std::filesystem::path storage() const { return folder_ / L"storage"; }
    std::string err() const;  // standard error so far (UTF-8)
    std::string out() const;  // standard output so far (UTF-8)

private:
    std::wstring commandLine(bool headless) const;
    bool launch(const std::wstring& command, PROCESS_INFORMATION& started) const;

    std::filesystem::path folder_;
    HWND window_ = nullptr;
    int port_ = 0;
    PROCESS_INFORMATION process_{};
};

// A loopback port nobody listens on now.
int freeLoopbackPort();

}  // namespace korvel::wintest
