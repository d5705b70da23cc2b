#include <windows.h>

#include "check/XlsOpenName.h"

namespace korvel::check {
namespace {

// `wide` in the ANSI code page, or empty when a character is not in it.
std::string ansiExactly(const std::wstring& wide) {
    if (wide.empty()) return {};
    BOOL lost = FALSE;
    const int n = ::WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, wide.data(),
                                        static_cast<int>(wide.size()), nullptr, 0, nullptr, &lost);
    if (n <= 0 || lost) return {};
    std::string out(static_cast<size_t>(n), '\0');
    ::WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, wide.data(), static_cast<int>(wide.size()),
                          out.data(), n, nullptr, &lost);
    return lost ? std::string() : out;
}

// The name itself when the code page holds it, else its short form if any.
std::string ansiName(const std::filesystem::path& file) {
    if (std::string name = ansiExactly(file.wstring()); !name.empty()) return name;
    const DWORD n = ::GetShortPathNameW(file.c_str(), nullptr, 0);
    if (n == 0) return {};
    std::wstring shortName(n, L'\0');
    const DWORD got = ::GetShortPathNameW(file.c_str(), shortName.data(), n);
    if (got == 0 || got >= n) return {};
    shortName.resize(got);
    return ansiExactly(shortName);
}

}  // namespace

XlsOpenName::XlsOpenName(const std::filesystem::path& file) {
    name_ = ansiName(file);
    if (!name_.empty()) return;
    wchar_t folder[MAX_PATH + 1];
    wchar_t copy[MAX_PATH + 1];
    const DWORD n = ::GetTempPathW(MAX_PATH + 1, folder);
    if (n == 0 || n > MAX_PATH || ::GetTempFileNameW(folder, L"kvl", 0, copy) == 0) {
        error_ = "no temporary file for a copy";
        return;
    }
    copy_ = copy;
    if (!::CopyFileW(file.c_str(), copy, FALSE)) {
        error_ = "cannot copy it to a temporary file";
        return;
    }
    name_ = ansiName(copy_);
    if (name_.empty()) error_ = "no name the .xls reader can open";
}

XlsOpenName::~XlsOpenName() {
    if (!copy_.empty()) ::DeleteFileW(copy_.c_str());
}

}  // namespace korvel::check
