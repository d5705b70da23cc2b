#pragma once
#include <string>
#include <vector>

#include "app/cli/Options.h"

namespace korvel::app {

// `korvel rules list | add | remove N | move N M | show BARCODE`: the output
// rules in rules.txt of the storage folder. `args` are the words after
// "rules". Returns 0; 2 for a bad option, number, expression or template; 1
// when the rules file is damaged or cannot be written. Nothing changes unless
// it returns 0.
int runRulesCommand(const std::vector<std::string>& args, const Options& options);

// A field of `korvel rules list`: tab, CR, LF and backslash as \t \r \n \\.
std::string listField(const std::string& utf8);

}  // namespace korvel::app
