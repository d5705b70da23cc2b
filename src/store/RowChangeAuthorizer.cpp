#include "store/RowChangeAuthorizer.h"

#include <sqlite3.h>
#include <strings.h>

#include <string_view>

namespace korvel::store {
namespace {

bool sameName(const char* a, std::string_view b) {
    return a != nullptr && std::string_view(a).size() == b.size() &&
           strncasecmp(a, b.data(), b.size()) == 0;
}

bool isMain(const char* database) { return database == nullptr || sameName(database, "main"); }

// The functions a phone's edits of its records can use: comparing, trimming
// and replacing text, dates, and plain arithmetic. Everything else is refused:
// blobs of any size made in one call, functions that reach outside the
// database or load code, and whatever a later SQLite adds.
bool isAllowedFunction(const char* name) {
    static constexpr std::string_view allowed[] = {
        "abs", "avg",    "coalesce",  "count",  "date",   "datetime", "glob",   "ifnull",
        "iif", "instr",  "julianday", "length", "like",   "lower",    "ltrim",  "max",
        "min", "nullif", "replace",   "round",  "rtrim",  "strftime", "substr", "substring",
        "sum", "time",   "total",     "trim",   "typeof", "upper"};
    for (std::string_view a : allowed)
        if (sameName(name, a)) return true;
    return false;
}

}  // namespace

int authorizeRowChange(void* context, int action, const char* arg1, const char* arg2,
                       const char* database, const char* /*trigger*/) {
    auto& rules = *static_cast<RowChangeRules*>(context);
    switch (action) {
        case SQLITE_SELECT:
            return SQLITE_OK;
        case SQLITE_READ:
            if (!isMain(database)) return SQLITE_DENY;
            if (sameName(arg1, rules.table) || sameName(arg1, "sqlite_master") ||
                sameName(arg1, "sqlite_schema"))
                return SQLITE_OK;
            return SQLITE_DENY;
        case SQLITE_INSERT:
        case SQLITE_UPDATE:
        case SQLITE_DELETE:
            return isMain(database) && sameName(arg1, rules.table) ? SQLITE_OK : SQLITE_DENY;
        case SQLITE_FUNCTION:
            return isAllowedFunction(arg2) ? SQLITE_OK : SQLITE_DENY;
        case SQLITE_TRANSACTION:
            // The caller runs the whole text as one unit, so BEGIN and COMMIT are
            // absorbed; a ROLLBACK would undo work outside the text.
            if (sameName(arg1, "BEGIN") || sameName(arg1, "COMMIT")) {
                rules.sawTransaction = true;
                return SQLITE_OK;
            }
            return SQLITE_DENY;
        default:
            // Schema changes, ATTACH, PRAGMA, savepoints, WITH RECURSIVE (rows
            // without end) and everything else.
            return SQLITE_DENY;
    }
}

}  // namespace korvel::store
