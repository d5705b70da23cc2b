#include "app/gui/GuiMain.h"

#include "app/headless/HeadlessMain.h"

#include <cstdio>

namespace korvel::app {
int runGui(int argc, char** argv, const Options& options) {
    // Until the window exists the receiver runs without one.
    std::fprintf(stderr, "korvel: the window is not built yet; starting the headless receiver\n");
    return runHeadless(argc, argv, options);
}
}  // namespace korvel::app
