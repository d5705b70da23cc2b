#pragma once
#include <string>
#include <vector>

#include "app/cli/Options.h"

namespace korvel::app {
// `korvel qr ...`: args are the words after "qr" (global options already removed).
int runQrCommand(const std::vector<std::string>& args, const Options& options);
}
