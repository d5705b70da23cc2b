#pragma once
#include <string>
#include <vector>

#include "app/cli/Options.h"

namespace korvel::app {

// `korvel history (--day yyyyMMdd | --search TEXT | --device ID | --remark TEXT)
// [--names | --no-names]`: the records the record panel would show for that
// query, as UTF-8 lines ending in "\n" (the overflow notice first when the
// limit was reached; "空" when the query cannot run). --search gives the
// search button's order, newest first. Without --names/--no-names the stored
// tick "显示来源设备" decides. It only reads: the database may be in use by a
// running receiver. `args` are the words after "history" (global options
// already removed). Returns 0, or 2 on a usage error.
int runHistoryCommand(const std::vector<std::string>& args, const Options& options);

}  // namespace korvel::app
