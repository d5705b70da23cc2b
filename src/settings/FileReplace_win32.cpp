#include <windows.h>

#include <algorithm>

#include "settings/FileReplace.h"

namespace korvel::settings {
namespace fs = std::filesystem;

std::optional<FileMode> writableFileMode(const fs::path& file) {
    const DWORD attributes = GetFileAttributesW(file.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_READONLY))
        return std::nullopt;
    return FileMode{0};
}

bool replaceFile(const fs::path& file, std::string_view content, std::optional<FileMode>) {
    std::error_code ec;
    fs::path folder = file.parent_path();
    if (folder.empty()) folder = L".";
    fs::create_directories(folder, ec);
    if (ec) return false;

    wchar_t temp[MAX_PATH + 1] = {};
    if (GetTempFileNameW(folder.c_str(), L"ini", 0, temp) == 0) return false;
    HANDLE h = CreateFileW(temp, GENERIC_WRITE, 0, nullptr, TRUNCATE_EXISTING,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
    bool ok = h != INVALID_HANDLE_VALUE;
    while (ok && !content.empty()) {
        DWORD written = 0;
        const DWORD chunk = static_cast<DWORD>(std::min<size_t>(content.size(), 1u << 20));
        ok = WriteFile(h, content.data(), chunk, &written, nullptr) && written > 0;
        content.remove_prefix(written);
    }
    ok = ok && FlushFileBuffers(h);
    if (h != INVALID_HANDLE_VALUE) ok = CloseHandle(h) && ok;
    ok = ok && MoveFileExW(temp, file.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH);
    if (!ok) DeleteFileW(temp);
    return ok;
}

}  // namespace korvel::settings
