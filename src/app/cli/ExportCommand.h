#pragma once
#include <string>
#include <vector>

#include "app/cli/Options.h"

namespace korvel::app {

// `korvel export (--day yyyyMMdd | --all) --out FILE`: the records of the day
// (or all), oldest first, as a workbook when FILE ends in .xlsx or as GBK text
// when it ends in .csv (in any case). args are the words after "export".
// Returns 0 when the file was written whole, 1 when it was not (the reason on
// standard error, no file left under FILE), 2 on a usage error.
int runExportCommand(const std::vector<std::string>& args, const Options& options);

}  // namespace korvel::app
