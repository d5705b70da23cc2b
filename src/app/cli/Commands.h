#pragma once
// The sub-commands `korvel NAME ...`: main() runs them through this table, and the
// tests check --help and the manual page against it, so a command cannot be added
// without being described.
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "app/cli/Options.h"

namespace korvel::app {

struct Command {
    std::string_view name;
    // The words after NAME (global options already removed); the exit code.
    int (*run)(const std::vector<std::string>& args, const Options& options);
};

// Every sub-command the program knows, also those this build left out (they say so
// and exit 2).
std::span<const Command> commands();

// The command called `name`, or none.
const Command* findCommand(std::string_view name);

}  // namespace korvel::app
