#include <windows.h>

#include <random>
#include <string>

#include "export/ExportFailure.h"
#include "export/ReplacedFile.h"
#include "export/Utf8Path.h"

namespace korvel::exporting {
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
    return utf8Of(std::filesystem::path(wide));
}

}  // namespace

ReplacedFile::ReplacedFile(std::filesystem::path target) : target_(std::move(target)) {
    std::filesystem::path folder = target_.parent_path();
    if (folder.empty()) folder = ".";
    std::random_device random;
    for (int attempt = 0; attempt < 100; ++attempt) {
        const std::filesystem::path candidate =
            folder / (L"." + target_.filename().wstring() + L"." + std::to_wstring(random()));
        const HANDLE h = ::CreateFileW(candidate.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                       FILE_ATTRIBUTE_NORMAL, nullptr);
        if (h != INVALID_HANDLE_VALUE) {
            ::CloseHandle(h);
            temp_ = candidate;
            return;
        }
        const DWORD code = ::GetLastError();
        if (code != ERROR_FILE_EXISTS && code != ERROR_ALREADY_EXISTS) {
            error_ = cannotCreateFile(target_, systemMessage(code));
            return;
        }
    }
    error_ = cannotCreateFile(target_, systemMessage(ERROR_FILE_EXISTS));
}

ReplacedFile::~ReplacedFile() {
    if (!committed_ && !temp_.empty()) ::DeleteFileW(temp_.c_str());
}

bool ReplacedFile::commit() {
    if (!ok()) return false;
    // The writer closed the file; its bytes reach the disk before the name
    // points at them, so a crash never leaves a short file under the name.
    const HANDLE h = ::CreateFileW(temp_.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr,
                                   OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE || !::FlushFileBuffers(h)) {
        error_ = cannotWriteFile(target_, systemMessage(::GetLastError()));
        if (h != INVALID_HANDLE_VALUE) ::CloseHandle(h);
        return false;
    }
    ::CloseHandle(h);
    if (!::MoveFileExW(temp_.c_str(), target_.c_str(),
                       MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        error_ = cannotWriteFile(target_, systemMessage(::GetLastError()));
        return false;
    }
    committed_ = true;
    return true;
}

}  // namespace korvel::exporting
