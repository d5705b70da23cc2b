#include <cstdio>

#include "app/headless/PickCommand.h"

namespace korvel::app {

int runPick(const Options&) {
    // Windows lets the receiver take the Home key itself.
    std::fputs("korvel --pick: not needed on Windows: press Home\n", stderr);
    return 1;
}

}  // namespace korvel::app
