#pragma once
// The connection code of the receiver without windows, in one call: a console
// view on a stream, the first build at once, and the public-address lookup,
// whose end builds the code again.
#include <atomic>
#include <cstdio>
#include <functional>
#include <memory>
#include <string_view>

#include "announce/ConnectionCode.h"

namespace korvel::announce {

struct ConsoleAnnouncement {
    // Rebuild it after a port change. Stays valid for as long as the
    // lookup thread runs, even after the caller lets go of it.
    std::shared_ptr<ConnectionCode> code;
    bool serviceUrlValid = true;  // false: no lookup was started
    // True while the public-address lookup still runs (it may wait on the
    // network for minutes; a program that ends must not wait for it).
    std::shared_ptr<const std::atomic<bool>> lookupRunning;
};

// `port` is read at every build; `serviceUrl` as for serviceBase (empty: the
// built-in service); `onFatal` runs after a QR module error was written.
ConsoleAnnouncement announceOnConsole(std::FILE* stream, std::function<int()> port,
                                      std::string_view serviceUrl, std::function<void()> onFatal);

}  // namespace korvel::announce
