#pragma once

#include "base/app_error.hpp"
#include "db/sqlite.hpp"

namespace vornic {

// The version of the history's tables this build writes (SQLite's user_version). A database of a later
// version is refused: this build would not know what its newer columns mean, and writing to it could
// lose them.
int history_schema_version();

// Creates the tables of a new database, or upgrades an older one in place, one step at a time, each step
// in its own transaction. True when the tables were created now, false when they were there.
Result<bool> migrate_history_schema(SqliteDb& db);

}  // namespace vornic
