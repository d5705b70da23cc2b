// "开机启动" on Windows: the per-user Run key's value, read back as Windows reads
// a command line (CommandLineToArgvW), for storage folders whose names need quoting.
#include <gtest/gtest.h>
#include <windows.h>
// after windows.h, which it needs
#include <shellapi.h>

#include <filesystem>
#include <string>
#include <vector>

#include "app/cli/AutostartCommand.h"

namespace korvel {
namespace {

constexpr wchar_t kRunKey[] = L"Software\\Microsoft\\Windows\\CurrentVersion\\Run";

std::wstring runValue() {
    DWORD bytes = 0;
    if (RegGetValueW(HKEY_CURRENT_USER, kRunKey, L"Korvel", RRF_RT_REG_SZ, nullptr, nullptr,
                     &bytes) != ERROR_SUCCESS)
        return {};
    std::wstring text(bytes / sizeof(wchar_t), L'\0');
    if (RegGetValueW(HKEY_CURRENT_USER, kRunKey, L"Korvel", RRF_RT_REG_SZ, nullptr, text.data(),
                     &bytes) != ERROR_SUCCESS)
        return {};
    text.resize(wcslen(text.c_str()));
    return text;
}

std::vector<std::wstring> argumentsOf(const std::wstring& line) {
    int n = 0;
    wchar_t** argv = CommandLineToArgvW(line.c_str(), &n);
    std::vector<std::wstring> args(argv, argv + n);
    LocalFree(argv);
    return args;
}

std::wstring wide(const std::string& utf8) {
    std::wstring w(utf8.size(), L'\0');
    w.resize(MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), w.data(),
                                 static_cast<int>(w.size())));
    return w;
}

class Win32Autostart : public ::testing::Test {
protected:
    void TearDown() override { app::setAutostart(false, {}); }
};

TEST_F(Win32Autostart, TheRunValueStartsTheWindowProgramWithTheSameFolderAndPort) {
    struct Case {
        std::string storage;
        std::optional<int> port;
    };
    const Case cases[] = {
        {"", std::nullopt},
        {"C:\\scans", 2115},
        {"C:\\扫描 记录\\", std::nullopt},  // a space, Chinese, a trailing backslash
        {"D:\\a \"quoted\" name\\\\", 9000},
        {"\\\\server\\share\\scans", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.storage);
        ASSERT_EQ(app::setAutostart(true, {c.storage, c.port}), "");
        EXPECT_TRUE(app::autostartIsOn());
        const std::vector<std::wstring> args = argumentsOf(runValue());
        ASSERT_GE(args.size(), 2u);
        // The window program beside this one, started hidden in the tray.
        EXPECT_EQ(std::filesystem::path(args[0]).filename(), L"korvel.exe");
        EXPECT_TRUE(std::filesystem::path(args[0]).is_absolute());
        std::vector<std::wstring> want{args[0], L"--tray"};
        if (!c.storage.empty()) want.insert(want.end(), {L"--storage", wide(c.storage)});
        if (c.port) want.insert(want.end(), {L"--port", std::to_wstring(*c.port)});
        EXPECT_EQ(args, want);
    }
}

TEST_F(Win32Autostart, OffRemovesTheValueAndOffAgainStillSucceeds) {
    ASSERT_EQ(app::setAutostart(true, {}), "");
    EXPECT_TRUE(app::autostartOffered());
    EXPECT_EQ(app::setAutostart(false, {}), "");
    EXPECT_FALSE(app::autostartIsOn());
    EXPECT_EQ(runValue(), L"");
    EXPECT_EQ(app::setAutostart(false, {}), "");
}

TEST_F(Win32Autostart, AStorageNameThatIsNotUtf8IsRefusedAndNothingIsWritten) {
    EXPECT_NE(app::setAutostart(true, {"C:\\\xff\xfe", std::nullopt}), "");
    EXPECT_FALSE(app::autostartIsOn());
}

}  // namespace
}  // namespace korvel
