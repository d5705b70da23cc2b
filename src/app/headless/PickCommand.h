#pragma once
// `korvel --pick [--storage DIR]`: the receiver running on that storage
// folder (window or --headless) does what the Home key does. Exit 0 when it
// took the pick, 1 with a line on standard error when none runs.
#include "app/cli/Options.h"

namespace korvel::app {
int runPick(const Options& options);
}  // namespace korvel::app
