#pragma once
// SQLite authorizer that lets a statement only read, and insert, update or
// delete rows of one table of the main database. Kept free of <sqlite3.h>.
#include <string>

namespace korvel::store {

struct RowChangeRules {
    std::string table;            // UTF-8 table name
    bool sawTransaction = false;  // the statement just prepared is BEGIN or COMMIT
};

// Matches sqlite3_set_authorizer's callback; `rules` is a RowChangeRules.
int authorizeRowChange(void* rules, int action, const char* arg1, const char* arg2,
                       const char* database, const char* trigger);

}  // namespace korvel::store
