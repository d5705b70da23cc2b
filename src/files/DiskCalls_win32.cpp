#include <windows.h>

#include <algorithm>

#include "files/DiskCalls.h"

namespace korvel::files {
namespace {

std::string systemMessage(DWORD code) {
    wchar_t* text = nullptr;
    const DWORD n = ::FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
        nullptr, code, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
    std::wstring wide(text ? text : L"", n);
    if (text) ::LocalFree(text);
    while (!wide.empty() && (wide.back() == L'\r' || wide.back() == L'\n' || wide.back() == L' '))
        wide.pop_back();
    if (wide.empty()) return "error " + std::to_string(code);
    const std::u8string utf8 = std::filesystem::path(wide).u8string();
    return std::string(utf8.begin(), utf8.end());
}

DiskResult failed(DWORD code) {
    DiskResult r;
    r.ok = false;
    r.nameTaken = code == ERROR_FILE_EXISTS || code == ERROR_ALREADY_EXISTS;
    r.reason = systemMessage(code);
    return r;
}

// Closes `h`; a failed close is a failed step.
DiskResult closing(HANDLE h, DiskResult result) {
    if (!::CloseHandle(h) && result.ok) return failed(::GetLastError());
    return result;
}

HANDLE openForWriting(const std::filesystem::path& file, DWORD disposition) {
    return ::CreateFileW(file.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, disposition,
                         FILE_ATTRIBUTE_NORMAL, nullptr);
}

class SystemDisk : public DiskCalls {
public:
    // Windows has no permission bits to set: a new file takes its folder's access rules.
    DiskResult createNew(const std::filesystem::path& file, std::optional<FileMode>) override {
        const HANDLE h = openForWriting(file, CREATE_NEW);
        if (h == INVALID_HANDLE_VALUE) return failed(::GetLastError());
        return closing(h, {});
    }

    DiskResult write(const std::filesystem::path& file, std::string_view bytes) override {
        const HANDLE h = openForWriting(file, TRUNCATE_EXISTING);
        if (h == INVALID_HANDLE_VALUE) return failed(::GetLastError());
        while (!bytes.empty()) {
            DWORD written = 0;
            const DWORD chunk = static_cast<DWORD>(std::min<size_t>(bytes.size(), 1u << 20));
            if (!::WriteFile(h, bytes.data(), chunk, &written, nullptr))
                return closing(h, failed(::GetLastError()));
            if (written == 0) return closing(h, failed(ERROR_WRITE_FAULT));
            bytes.remove_prefix(written);
        }
        return closing(h, {});
    }

    DiskResult flushFile(const std::filesystem::path& file) override {
        const HANDLE h = openForWriting(file, OPEN_EXISTING);
        if (h == INVALID_HANDLE_VALUE) return failed(::GetLastError());
        if (!::FlushFileBuffers(h)) return closing(h, failed(::GetLastError()));
        return closing(h, {});
    }

    DiskResult rename(const std::filesystem::path& from, const std::filesystem::path& to) override {
        if (!::MoveFileExW(from.c_str(), to.c_str(),
                           MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
            return failed(::GetLastError());
        return {};
    }

    DiskResult flushFolder(const std::filesystem::path&) override { return {}; }

    void remove(const std::filesystem::path& file) override { ::DeleteFileW(file.c_str()); }
};

}  // namespace

DiskCalls& systemDiskCalls() {
    static SystemDisk disk;
    return disk;
}

}  // namespace korvel::files
