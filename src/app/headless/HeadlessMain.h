#pragma once
#include "app/cli/Options.h"

namespace korvel::app {
// Runs the receiver without windows until SIGINT/SIGTERM; returns the exit code.
int runHeadless(int argc, char** argv, const Options& options);
}
