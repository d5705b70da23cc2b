#pragma once
// The few socket calls korvel-phone makes, the same on Linux and Windows:
// a socket is a number (kNoSocket when none), errors are the system's codes.
#ifdef _WIN32
#include <winsock2.h>
#include <ws2tcpip.h>
#else
#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>
#endif

#include <cstddef>
#include <cstdint>
#include <string>

namespace korvel::phone::sock {

using Handle = std::intptr_t;
inline constexpr Handle kNoSocket = -1;

// Readies the socket library (WSAStartup on Windows, once); false when it cannot.
bool startup();
// A TCP socket, non-blocking when asked; kNoSocket on failure.
Handle openTcp(bool nonBlocking);
void closeSocket(Handle s);
int lastError();
std::string errorText(int code);
bool wouldBlock(int code);   // try again once the socket is ready
bool inProgress(int code);   // a non-blocking connect goes on
bool interrupted(int code);  // a signal broke the call
int timedOutCode();

// Waits until `s` can be read (or written): 1 ready, 0 time-out, -1 error.
int waitReady(Handle s, bool forWrite, int timeoutMs);
// Bytes moved, 0 for an orderly close (recv), -1 on error (see lastError()).
long sendSome(Handle s, const char* data, size_t size);
long recvSome(Handle s, char* data, size_t size);
// SO_ERROR of the socket: the outcome of a non-blocking connect.
int pendingError(Handle s);
void setNoDelay(Handle s);
// Stops both directions (wakes a thread blocked in accept or recv).
void shutdownBoth(Handle s);

}  // namespace korvel::phone::sock
