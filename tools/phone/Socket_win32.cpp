#include <windows.h>

#include "phone/Socket.h"

namespace korvel::phone::sock {
namespace {

SOCKET raw(Handle s) { return static_cast<SOCKET>(s); }

}  // namespace

bool startup() {
    static const bool ok = [] {
        WSADATA data;
        return WSAStartup(MAKEWORD(2, 2), &data) == 0;
    }();
    return ok;
}

Handle openTcp(bool nonBlocking) {
    if (!startup()) return kNoSocket;
    const SOCKET s = ::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    if (s == INVALID_SOCKET) return kNoSocket;
    u_long on = nonBlocking ? 1 : 0;
    ioctlsocket(s, FIONBIO, &on);
    return static_cast<Handle>(s);
}

void closeSocket(Handle s) {
    if (s != kNoSocket) closesocket(raw(s));
}

int lastError() { return WSAGetLastError(); }

std::string errorText(int code) {
    char* buffer = nullptr;
    const DWORD n = FormatMessageA(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
        nullptr, static_cast<DWORD>(code), 0, reinterpret_cast<char*>(&buffer), 0, nullptr);
    std::string text =
        n && buffer ? std::string(buffer, n) : "socket error " + std::to_string(code);
    if (buffer) LocalFree(buffer);
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
    return text;
}

bool wouldBlock(int code) { return code == WSAEWOULDBLOCK; }
bool inProgress(int code) { return code == WSAEWOULDBLOCK || code == WSAEINPROGRESS; }
bool interrupted(int code) { return code == WSAEINTR; }
int timedOutCode() { return WSAETIMEDOUT; }

int waitReady(Handle s, bool forWrite, int timeoutMs) {
    WSAPOLLFD p{raw(s), static_cast<SHORT>(forWrite ? POLLOUT : POLLIN), 0};
    const int r = WSAPoll(&p, 1, timeoutMs);
    return r == SOCKET_ERROR ? -1 : r;
}

long sendSome(Handle s, const char* data, size_t size) {
    return ::send(raw(s), data, static_cast<int>(size), 0);
}

long recvSome(Handle s, char* data, size_t size) {
    return ::recv(raw(s), data, static_cast<int>(size), 0);
}

int pendingError(Handle s) {
    int err = 0;
    int len = sizeof err;
    if (getsockopt(raw(s), SOL_SOCKET, SO_ERROR, reinterpret_cast<char*>(&err), &len) != 0)
        return WSAGetLastError();
    return err;
}

void setNoDelay(Handle s) {
    BOOL one = TRUE;
    setsockopt(raw(s), IPPROTO_TCP, TCP_NODELAY, reinterpret_cast<const char*>(&one), sizeof one);
}

void shutdownBoth(Handle s) { ::shutdown(raw(s), SD_BOTH); }

}  // namespace korvel::phone::sock
