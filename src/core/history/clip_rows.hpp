#pragma once

#include <cstdint>
#include <vector>

#include "base/app_error.hpp"
#include "db/sqlite.hpp"
#include "history/history_store.hpp"

// Statements on rows of the clips table that several history operations share. Each runs on the
// connection the caller already holds (inside HistoryStore::with_db).
namespace vornic {

// The time to store for a clip recorded or used now: now_ms, or just after the newest stored time when
// the clock reads earlier than that (it was put back), so that what was copied last is listed first.
Result<int64_t> next_use_time(SqliteDb& db, int64_t now_ms);

// Sets the row's last use to next_use_time(now_ms).
Status touch_clip_row(SqliteDb& db, int64_t id, int64_t now_ms);

// Deletes the row, then the clip's files (also when there was no row); true when a row was deleted.
// A failing DELETE leaves the files alone.
Result<bool> delete_clip(SqliteDb& db, const HistoryStore& store, int64_t id);

// The ids in the first column of every row the statement gives, in its order.
Result<std::vector<int64_t>> read_ids(SqliteStatement& select);

// Deletes every clip the statement selects (ids in its first column) with its files. All ids are read
// before the first delete; the first failure stops it, and what was deleted before stays deleted.
Status delete_selected_clips(SqliteDb& db, const HistoryStore& store, SqliteStatement& select);

}  // namespace vornic
