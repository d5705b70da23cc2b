#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <mutex>
#include <string>

#include "text/ConsoleWrite.h"

namespace korvel::text {
namespace {

// The console behind `stream`, or null for a pipe, a file or nothing.
HANDLE consoleOf(std::FILE* stream) {
    const int fd = _fileno(stream);
    if (fd < 0) return nullptr;
    const auto handle = reinterpret_cast<HANDLE>(_get_osfhandle(fd));
    DWORD mode = 0;
    if (handle == INVALID_HANDLE_VALUE || !GetConsoleMode(handle, &mode)) return nullptr;
    // The connection code is drawn with ANSI colours; let the console read them.
    SetConsoleMode(handle, mode | ENABLE_VIRTUAL_TERMINAL_PROCESSING);
    return handle;
}

}  // namespace

void writeUtf8(std::FILE* stream, std::string_view utf8) {
    // Pipes and files get the same bytes as on Linux: "\n" stays one byte.
    static std::once_flag binary;
    std::call_once(binary, [] {
        _setmode(_fileno(stdout), _O_BINARY);
        _setmode(_fileno(stderr), _O_BINARY);
    });
    if (HANDLE console = consoleOf(stream)) {
        std::fflush(stream);
        const int n =
            MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
        std::wstring wide(static_cast<size_t>(n > 0 ? n : 0), L'\0');
        if (n > 0) {
            MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), wide.data(),
                                n);
            DWORD written = 0;
            WriteConsoleW(console, wide.data(), static_cast<DWORD>(wide.size()), &written, nullptr);
        }
        return;
    }
    std::fwrite(utf8.data(), 1, utf8.size(), stream);
    std::fflush(stream);
}

}  // namespace korvel::text
