#include "windows/KorvelProcess.h"

#include <winsock2.h>

#include <fstream>
#include <iterator>
#include <thread>

namespace korvel::wintest {
namespace {

// The build folder's Linux path as Wine sees it (drive Z: is the root).
std::wstring programPath() {
    std::wstring path = L"Z:";
    for (const char* p = KORVEL_EXE; *p; ++p) path += *p == '/' ? L'\\' : static_cast<wchar_t>(*p);
    return path;
}

std::string readAll(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

HANDLE inheritableFile(const std::filesystem::path& file) {
    SECURITY_ATTRIBUTES sa{sizeof sa, nullptr, TRUE};
    return CreateFileW(file.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, &sa,
                       CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
}

}  // namespace

int freeLoopbackPort() {
    WSADATA data;
    WSAStartup(MAKEWORD(2, 2), &data);
    SOCKET s = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    int len = sizeof addr;
    int port = 0;
    if (bind(s, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0 &&
        getsockname(s, reinterpret_cast<sockaddr*>(&addr), &len) == 0)
        port = ntohs(addr.sin_port);
    closesocket(s);
    return port;
}

KorvelProcess::KorvelProcess(const std::string& configIni, const std::string& rulesTxt) {
    wchar_t temp[MAX_PATH + 1] = {};
    GetTempPathW(MAX_PATH, temp);
    folder_ = std::filesystem::path(temp) /
              (L"korvel-win-test-" + std::to_wstring(GetCurrentProcessId()) + L"-" +
               std::to_wstring(GetTickCount64()));
    std::filesystem::create_directories(folder_ / L"storage");
    if (!configIni.empty()) {
        std::ofstream ini(folder_ / L"storage" / L"config.ini", std::ios::binary);
        ini << configIni;
    }
    if (!rulesTxt.empty()) {
        std::ofstream rules(folder_ / L"storage" / L"rules.txt", std::ios::binary);
        rules << rulesTxt;
    }
}

KorvelProcess::~KorvelProcess() {
    if (process_.hProcess) {
        TerminateProcess(process_.hProcess, 0);
        WaitForSingleObject(process_.hProcess, 10000);
        CloseHandle(process_.hProcess);
        CloseHandle(process_.hThread);
    }
    std::error_code ec;
    std::filesystem::remove_all(folder_, ec);
}

std::wstring KorvelProcess::commandLine(bool headless) const {
    return L"\"" + programPath() + L"\"" + (headless ? L" --headless" : L"") + L" --storage \"" +
           (folder_ / L"storage").wstring() + L"\" --port " + std::to_wstring(port_) +
           L" --service-url http://127.0.0.1:9";
}

bool KorvelProcess::launch(const std::wstring& command, PROCESS_INFORMATION& started) const {
    std::wstring line = command;
    HANDLE out = inheritableFile(folder_ / L"out.txt");
    HANDLE err = inheritableFile(folder_ / L"err.txt");
    STARTUPINFOW si{};
    si.cb = sizeof si;
    si.dwFlags = STARTF_USESTDHANDLES;
    si.hStdInput = nullptr;
    si.hStdOutput = out;
    si.hStdError = err;
    const BOOL ok = CreateProcessW(nullptr, line.data(), nullptr, nullptr, TRUE, CREATE_NO_WINDOW,
                                   nullptr, nullptr, &si, &started);
    CloseHandle(out);
    CloseHandle(err);
    return ok != FALSE;
}

bool KorvelProcess::start(std::chrono::milliseconds limit) {
    port_ = freeLoopbackPort();
    if (!launch(commandLine(true), process_)) return false;
    const std::string listening = "正在监听端口 " + std::to_string(port_);
    const auto end = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < end) {
        if (this->err().find(listening) != std::string::npos) return true;
        if (WaitForSingleObject(process_.hProcess, 0) == WAIT_OBJECT_0) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
}

namespace {
struct WindowSearch {
    DWORD process;
    const std::wstring* title;
    HWND found;
};
}  // namespace

bool KorvelProcess::startWindow(const std::wstring& title, std::chrono::milliseconds limit) {
    port_ = freeLoopbackPort();
    if (!launch(commandLine(false), process_)) return false;
    const auto end = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < end) {
        WindowSearch search{process_.dwProcessId, &title, nullptr};
        EnumWindows(
            [](HWND w, LPARAM p) -> BOOL {
                auto* s = reinterpret_cast<WindowSearch*>(p);
                DWORD owner = 0;
                GetWindowThreadProcessId(w, &owner);
                wchar_t text[256] = {};
                GetWindowTextW(w, text, 256);
                if (owner != s->process || *s->title != text) return TRUE;
                s->found = w;
                return FALSE;
            },
            reinterpret_cast<LPARAM>(&search));
        if (search.found) {
            window_ = search.found;
            return true;
        }
        if (WaitForSingleObject(process_.hProcess, 0) == WAIT_OBJECT_0) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
}

std::optional<DWORD> KorvelProcess::startAgain(std::chrono::milliseconds limit) const {
    PROCESS_INFORMATION again{};
    if (!launch(commandLine(false), again)) return std::nullopt;
    std::optional<DWORD> code;
    if (WaitForSingleObject(again.hProcess, static_cast<DWORD>(limit.count())) == WAIT_OBJECT_0) {
        DWORD c = 0;
        GetExitCodeProcess(again.hProcess, &c);
        code = c;
    } else {
        TerminateProcess(again.hProcess, 1);
    }
    CloseHandle(again.hProcess);
    CloseHandle(again.hThread);
    return code;
}

std::optional<DWORD> KorvelProcess::waitForExit(std::chrono::milliseconds limit) {
    if (!process_.hProcess ||
        WaitForSingleObject(process_.hProcess, static_cast<DWORD>(limit.count())) != WAIT_OBJECT_0)
        return std::nullopt;
    DWORD code = 0;
    GetExitCodeProcess(process_.hProcess, &code);
    return code;
}

std::string KorvelProcess::err() const { return readAll(folder_ / L"err.txt"); }
std::string KorvelProcess::out() const { return readAll(folder_ / L"out.txt"); }

}  // namespace korvel::wintest
