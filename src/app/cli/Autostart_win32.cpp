#include <windows.h>

#include "app/cli/Autostart.h"
#include "app/cli/AutostartCommand.h"
#include "platform/win32/WideText.h"

namespace korvel::app {
namespace {

// Programs the user's login starts: one value per program, its command line.
constexpr wchar_t kRunKey[] = L"Software\\Microsoft\\Windows\\CurrentVersion\\Run";
constexpr wchar_t kValueName[] = L"Korvel";

// One argument as CommandLineToArgvW and the C runtime read it back: quoted when it
// holds a space, a tab or a quote (or is empty); backslashes doubled only before a
// quote, the closing one included.
std::wstring commandArgument(const std::wstring& arg) {
    if (!arg.empty() && arg.find_first_of(L" \t\n\v\"") == std::wstring::npos) return arg;
    std::wstring out = L"\"";
    size_t backslashes = 0;
    for (wchar_t c : arg) {
        if (c == L'\\') {
            ++backslashes;
            continue;
        }
        out.append(c == L'"' ? backslashes * 2 + 1 : backslashes, L'\\');
        backslashes = 0;
        out += c;
    }
    out.append(backslashes * 2, L'\\');
    return out + L"\"";
}

// The window program beside this one (korvelc.exe, the console program, may be
// the one that switches it on).
std::wstring windowProgram() {
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        const DWORD n = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
        if (n == 0) return {};
        if (n < path.size()) {
            path.resize(n);
            break;
        }
        path.resize(path.size() * 2);
    }
    return (std::filesystem::path(path).parent_path() / L"korvel.exe").wstring();
}

}  // namespace

// Windows keeps no XDG entries: the Run key below is the entry.
std::optional<std::filesystem::path> autostartFile() { return std::nullopt; }

std::string setAutostart(bool on, const AutostartLaunch& launch) {
    if (!on) {
        const LONG rc = RegDeleteKeyValueW(HKEY_CURRENT_USER, kRunKey, kValueName);
        if (rc == ERROR_SUCCESS || rc == ERROR_FILE_NOT_FOUND) return {};
        return "cannot remove the Run entry: " +
               platform::systemErrorText(static_cast<unsigned long>(rc));
    }
    const std::wstring program = windowProgram();
    if (program.empty()) return "cannot find this program's own path";
    std::wstring line = commandArgument(program) + L" --tray";
    if (!launch.storage.empty()) {
        const std::wstring storage = platform::utf8ToWide(launch.storage);
        // A name that does not convert would start a receiver on another folder.
        if (storage.empty()) return "the storage folder's name is not UTF-8: " + launch.storage;
        line += L" --storage " + commandArgument(storage);
    }
    if (launch.port) line += L" --port " + std::to_wstring(*launch.port);
    const LONG rc = RegSetKeyValueW(HKEY_CURRENT_USER, kRunKey, kValueName, REG_SZ, line.c_str(),
                                    static_cast<DWORD>((line.size() + 1) * sizeof(wchar_t)));
    if (rc != ERROR_SUCCESS)
        return "cannot write the Run entry: " +
               platform::systemErrorText(static_cast<unsigned long>(rc));
    return {};
}

bool autostartIsOn() {
    return RegGetValueW(HKEY_CURRENT_USER, kRunKey, kValueName, RRF_RT_REG_SZ, nullptr, nullptr,
                        nullptr) == ERROR_SUCCESS;
}

bool autostartOffered() { return true; }

}  // namespace korvel::app
