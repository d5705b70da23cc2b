#pragma once
#include <string>
#include <vector>

#include "app/cli/Options.h"

namespace korvel::app {

// `korvel check LIST --day yyyyMMdd`: checks each barcode of LIST against the
// records of the day, as the scanned-check tool does. LIST is a text file (one
// barcode per line, CR LF or LF, UTF-8; split as a paste splits) or an .xls or
// .xlsx workbook (column B from row 2). Prints one line per list row: barcode,
// TAB, "已扫" or "未扫", TAB, the time of the first record of the barcode that
// day (empty when not scanned), UTF-8. args are the words after "check".
// Returns 0 when the list was checked, 1 when the list or the history cannot
// be read, 2 on a usage error.
int runCheckCommand(const std::vector<std::string>& args, const Options& options);

}  // namespace korvel::app
