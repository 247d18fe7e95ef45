#pragma once

#include <cstdint>

#include "base/app_error.hpp"
#include "util/sqlite.hpp"

// Statements on rows of the clips table that several history operations share. Each runs on the
// connection the caller already holds (inside HistoryStore::with_db).
namespace vornic {

// Sets the row's last use to now_ms.
Status touch_clip_row(SqliteDb& db, int64_t id, int64_t now_ms);

}  // namespace vornic
