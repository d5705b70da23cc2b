#include "app/headless/HeadlessMain.h"

#include <cstdio>

namespace korvel::app {
int runHeadless(int, char**, const Options&) {
    std::fprintf(stderr, "korvel: the headless receiver is not built yet\n");
    return 2;
}
}  // namespace korvel::app
