// korvel.exe is a window program: the system gives it only the standard
// handles its caller set and no console. Started from a console with
// --help or a command, it must write into the handles it was given and put
// what has no handle on the console of the program that started it, as
// cmd.exe or PowerShell shows it; --headless also stops on that console's
// Ctrl+C. This test is that console: it starts korvel.exe with some handles
// missing and reads its own screen buffer.
#include <gtest/gtest.h>
#include <windows.h>

#include <chrono>
#include <filesystem>
#include <ostream>
#include <string>
#include <thread>

#include "windows/KorvelProcess.h"

namespace {

std::wstring programPath() {
    std::wstring path = L"Z:";
    for (const char* p = KORVEL_EXE; *p; ++p) path += *p == '/' ? L'\\' : static_cast<wchar_t>(*p);
    return path;
}

std::string utf8(const std::wstring& wide) {
    const int n = WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()),
                                      nullptr, 0, nullptr, nullptr);
    std::string out(static_cast<size_t>(n > 0 ? n : 0), '\0');
    if (n > 0)
        WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), out.data(), n,
                            nullptr, nullptr);
    return out;
}

// The text of this process's console screen buffer, each row's trailing blanks cut.
std::string consoleText() {
    HANDLE out =
        CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                    nullptr, OPEN_EXISTING, 0, nullptr);
    CONSOLE_SCREEN_BUFFER_INFO info{};
    std::string text;
    if (out != INVALID_HANDLE_VALUE && GetConsoleScreenBufferInfo(out, &info)) {
        std::wstring row(static_cast<size_t>(info.dwSize.X), L' ');
        for (SHORT y = 0; y < info.dwSize.Y; ++y) {
            DWORD read = 0;
            ReadConsoleOutputCharacterW(out, row.data(), static_cast<DWORD>(row.size()),
                                        COORD{0, y}, &read);
            std::wstring line = row.substr(0, read);
            line.erase(line.find_last_not_of(L' ') + 1);
            text += utf8(line) + "\n";
        }
    }
    if (out != INVALID_HANDLE_VALUE) CloseHandle(out);
    return text;
}

void clearConsole() {
    HANDLE out =
        CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                    nullptr, OPEN_EXISTING, 0, nullptr);
    CONSOLE_SCREEN_BUFFER_INFO info{};
    if (out != INVALID_HANDLE_VALUE && GetConsoleScreenBufferInfo(out, &info)) {
        DWORD written = 0;
        FillConsoleOutputCharacterW(
            out, L' ', static_cast<DWORD>(info.dwSize.X) * static_cast<DWORD>(info.dwSize.Y),
            COORD{0, 0}, &written);
        SetConsoleCursorPosition(out, COORD{0, 0});
    }
    if (out != INVALID_HANDLE_VALUE) CloseHandle(out);
}

// A pipe whose write end the child inherits; read on a thread so no amount
// of output can block the child.
struct Capture {
    HANDLE read = nullptr;
    HANDLE write = nullptr;
    std::string text;
    std::thread reader;

    Capture() {
        SECURITY_ATTRIBUTES sa{sizeof sa, nullptr, TRUE};
        CreatePipe(&read, &write, &sa, 0);
        SetHandleInformation(read, HANDLE_FLAG_INHERIT, 0);
        reader = std::thread([this] {
            char buffer[4096];
            DWORD n = 0;
            while (ReadFile(read, buffer, sizeof buffer, &n, nullptr) && n > 0)
                text.append(buffer, n);
        });
    }
    // After the child has ended: the parent's write end closed, the rest read.
    std::string finish() {
        if (write) CloseHandle(write);
        write = nullptr;
        reader.join();
        CloseHandle(read);
        return text;
    }
    ~Capture() {
        if (reader.joinable()) finish();
    }
};

struct Case {
    const char* name;
    const wchar_t* arguments;
    bool stdoutGiven;  // a pipe; otherwise no handle
    bool stderrGiven;
    DWORD exitCode;
    const char* expected;  // a line of the output
    const char* where;     // "stdout", "stderr" or "console"
};

void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

// A console of this test's own, whatever Wine gave it.
void ownConsole() {
    FreeConsole();
    ASSERT_TRUE(AllocConsole()) << "no console: " << GetLastError();
}

class CallerConsole : public ::testing::TestWithParam<Case> {
protected:
    static void SetUpTestSuite() { ownConsole(); }
};

TEST_P(CallerConsole, OutputGoesToTheGivenHandlesElseToTheStartersConsole) {
    const Case& c = GetParam();
    clearConsole();
    Capture out, err;
    STARTUPINFOW si{};
    si.cb = sizeof si;
    si.dwFlags = STARTF_USESTDHANDLES;
    si.hStdInput = nullptr;
    si.hStdOutput = c.stdoutGiven ? out.write : nullptr;
    si.hStdError = c.stderrGiven ? err.write : nullptr;
    std::wstring command = L"\"" + programPath() + L"\" " + c.arguments;
    PROCESS_INFORMATION pi{};
    ASSERT_TRUE(CreateProcessW(nullptr, command.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr,
                               &si, &pi))
        << GetLastError();
    const DWORD waited = WaitForSingleObject(pi.hProcess, 60000);
    DWORD code = 0;
    GetExitCodeProcess(pi.hProcess, &code);
    if (waited != WAIT_OBJECT_0) TerminateProcess(pi.hProcess, 1);
    CloseHandle(pi.hProcess);
    CloseHandle(pi.hThread);
    ASSERT_EQ(waited, WAIT_OBJECT_0) << "korvel.exe still runs after 60 s";

    const std::string stdoutText = out.finish();
    const std::string stderrText = err.finish();
    const std::string console = consoleText();
    EXPECT_EQ(code, c.exitCode);
    const std::string where = c.where;
    auto has = [&](const std::string& text) { return text.find(c.expected) != std::string::npos; };
    EXPECT_EQ(has(stdoutText), where == "stdout") << "stdout:\n" << stdoutText;
    EXPECT_EQ(has(stderrText), where == "stderr") << "stderr:\n" << stderrText;
    EXPECT_EQ(has(console), where == "console") << "console:\n" << console;
}

INSTANTIATE_TEST_SUITE_P(
    KorvelExe, CallerConsole,
    ::testing::Values(Case{"HelpWithoutHandles", L"--help", false, false, 0,
                           "korvel --headless [options]", "console"},
                      Case{"HelpIntoAPipe", L"--help", true, false, 0,
                           "korvel --headless [options]", "stdout"},
                      Case{"ErrorWithoutStderr", L"export --bogus", true, false, 2,
                           "korvel export: unknown argument '--bogus'", "console"},
                      Case{"ErrorIntoAPipe", L"export --bogus", false, true, 2,
                           "korvel export: unknown argument '--bogus'", "stderr"},
                      Case{"QrOnTheConsole", L"qr --terminal korvel", false, false, 0,
                           "\xe2\x96\x88", "console"}),
    [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

// korvel.exe --headless started from a console: it tells that console that it
// listens, and Ctrl+C there ends it as it ends korvelc.exe, with exit code 0.
TEST(CallerConsoleReceiver, ListensOnTheStartersConsoleAndEndsOnItsCtrlC) {
    ownConsole();
    clearConsole();
    wchar_t temp[MAX_PATH + 1] = {};
    GetTempPathW(MAX_PATH, temp);
    const std::filesystem::path storage =
        std::filesystem::path(temp) /
        (L"korvel-console-test-" + std::to_wstring(GetCurrentProcessId()));
    std::filesystem::create_directories(storage);
    const int port = korvel::wintest::freeLoopbackPort();
    ASSERT_NE(port, 0);
    STARTUPINFOW si{};
    si.cb = sizeof si;
    si.dwFlags = STARTF_USESTDHANDLES;  // no handles at all: a start from a console prompt
    std::wstring command = L"\"" + programPath() + L"\" --headless --storage \"" +
                           storage.wstring() + L"\" --port " + std::to_wstring(port) +
                           L" --service-url http://127.0.0.1:9";
    PROCESS_INFORMATION pi{};
    ASSERT_TRUE(CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr,
                               nullptr, &si, &pi))
        << GetLastError();

    // Bounded wait: the first start in a prefix takes a while.
    const std::string listening = "\xe7\xab\xaf\xe5\x8f\xa3 " + std::to_string(port);  // "端口 N"
    bool heard = false;
    for (int i = 0; i < 1200 && !heard; ++i) {
        if (WaitForSingleObject(pi.hProcess, 50) == WAIT_OBJECT_0) break;
        heard = consoleText().find(listening) != std::string::npos;
    }
    const std::string console = consoleText();
    DWORD waited = WAIT_TIMEOUT;
    if (heard) {
        // Ctrl+C goes to every process on the console. This test ignores it
        // from here on: its own copy of the event may come at any time.
        SetConsoleCtrlHandler(nullptr, TRUE);
        GenerateConsoleCtrlEvent(CTRL_C_EVENT, 0);
        waited = WaitForSingleObject(pi.hProcess, 30000);
    }
    DWORD code = 0;
    GetExitCodeProcess(pi.hProcess, &code);
    if (waited != WAIT_OBJECT_0) TerminateProcess(pi.hProcess, 1);
    WaitForSingleObject(pi.hProcess, 10000);
    CloseHandle(pi.hProcess);
    CloseHandle(pi.hThread);
    std::error_code ec;
    std::filesystem::remove_all(storage, ec);

    ASSERT_TRUE(heard) << "no \"listening\" line on the console:\n" << console;
    ASSERT_EQ(waited, WAIT_OBJECT_0) << "still running 30 s after Ctrl+C";
    EXPECT_EQ(code, 0u);
}

}  // namespace
