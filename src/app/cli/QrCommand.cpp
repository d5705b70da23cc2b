#include "app/cli/QrCommand.h"

#include <cstdio>

namespace korvel::app {
int runQrCommand(const std::vector<std::string>&, const Options&) {
    std::fprintf(stderr, "korvel qr: not built yet\n");
    return 2;
}
}  // namespace korvel::app
