#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <cstdio>

#include "app/cli/CallerStreams.h"

namespace korvel::app {
namespace {

// A handle the caller gave: a file, a pipe, a console or a device such as NUL.
bool given(DWORD which) {
    HANDLE h = ::GetStdHandle(which);
    if (h == nullptr || h == INVALID_HANDLE_VALUE) return false;
    ::SetLastError(NO_ERROR);
    return ::GetFileType(h) != FILE_TYPE_UNKNOWN || ::GetLastError() == NO_ERROR;
}

// Descriptor `fd` and the C stream on the console, and the standard handle
// with them, so printf and the UTF-16 console writes (text/ConsoleWrite)
// reach the same place. A window program's C runtime leaves a stream it had
// no handle for on no descriptor at all (-2), which freopen refuses (Wine's
// runtime does), so the descriptor is duplicated into place and the stream
// pointed at it.
void reopenOnConsole(DWORD which, int fd, std::FILE* stream) {
    HANDLE console =
        ::CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                      nullptr, OPEN_EXISTING, 0, nullptr);
    if (console == INVALID_HANDLE_VALUE) return;
    const int opened = _open_osfhandle(reinterpret_cast<intptr_t>(console), _O_TEXT);
    if (opened < 0) {
        ::CloseHandle(console);
        return;
    }
    if (opened != fd) {
        const bool moved = _dup2(opened, fd) == 0;
        _close(opened);
        if (!moved) return;
    }
    if (_fileno(stream) != fd) stream->_file = fd;
    std::clearerr(stream);
    ::SetStdHandle(which, reinterpret_cast<HANDLE>(_get_osfhandle(fd)));
}

}  // namespace

void useCallerStreams() {
    static bool done = false;
    if (done) return;
    done = true;
    const bool out = given(STD_OUTPUT_HANDLE);
    const bool err = given(STD_ERROR_HANDLE);
    if (out && err) return;
    // Started from Explorer or a shortcut there is no console to attach to:
    // the output has nowhere to go, as with any window program. Wine attaches
    // a window program to its starter's console itself (access denied here).
    if (!::AttachConsole(ATTACH_PARENT_PROCESS) && ::GetLastError() != ERROR_ACCESS_DENIED) return;
    if (!out) reopenOnConsole(STD_OUTPUT_HANDLE, 1, stdout);
    if (!err) reopenOnConsole(STD_ERROR_HANDLE, 2, stderr);
}

}  // namespace korvel::app
