#include <cstdio>

#include "app/headless/PickCommand.h"
#include "platform/folders/StorageFolder.h"
#include "platform/wayland/PickChannel.h"

namespace korvel::app {

int runPick(const Options& options) {
    std::string error;
    const auto socket = platform::pickSocketPath(platform::storageFolder(options.storage), &error);
    if (!socket.empty() && platform::sendPick(socket, &error)) return 0;
    std::fprintf(stderr, "korvel --pick: %s\n", error.c_str());
    return 1;
}

}  // namespace korvel::app
