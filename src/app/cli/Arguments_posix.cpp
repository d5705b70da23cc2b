#include "app/cli/Arguments.h"

namespace korvel::app {

std::vector<std::string> commandLineArguments(int argc, char** argv) {
    return std::vector<std::string>(argv + 1, argv + argc);
}

}  // namespace korvel::app
