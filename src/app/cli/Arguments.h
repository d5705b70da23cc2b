#pragma once
// The program's arguments after its name, as UTF-8. On Windows they are taken
// from the wide command line: the narrow argv holds them in the ANSI code
// page, which loses every character it lacks (a Chinese folder name on an
// English system), while paths here are UTF-8 throughout.
#include <string>
#include <vector>

namespace korvel::app {

std::vector<std::string> commandLineArguments(int argc, char** argv);

}  // namespace korvel::app
