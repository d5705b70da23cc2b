#pragma once
#include "app/cli/Options.h"

namespace korvel::app {
// Runs the desktop window; returns the exit code.
int runGui(int argc, char** argv, const Options& options);
}  // namespace korvel::app
