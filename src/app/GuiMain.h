#pragma once
// The desktop window's entry: the Qt window, or the native Windows window,
// whichever front end the build has (chosen in CMake).
#include "app/cli/Options.h"

namespace korvel::app {
// Runs the desktop window; returns the exit code.
int runGui(int argc, char** argv, const Options& options);
}  // namespace korvel::app
