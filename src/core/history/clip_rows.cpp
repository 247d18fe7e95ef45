/*
 * Runs the row statements on a connection that the caller passes in, and returns the first error
 * unchanged. touch_clip_row takes its time from next_use_time before it updates, and
 * delete_selected_clips collects ids with read_ids, then passes each to delete_clip.
 */
#include "history/clip_rows.hpp"

#include <vector>

namespace vornic {

Result<int64_t> next_use_time(SqliteDb& db, int64_t now_ms) {
    // One look-up in the order index per value of pinned, instead of a scan of the table.
    auto stmt = db.prepare(
        "SELECT max(coalesce((SELECT max(last_used_at) FROM clips WHERE pinned = 0), 0), "
        "coalesce((SELECT max(last_used_at) FROM clips WHERE pinned = 1), 0))");
    if (!stmt) return fail(stmt.error());
    auto row = (*stmt)->step();
    if (!row) return fail(row.error());
    if (!*row) return now_ms;
    auto newest = (*stmt)->column_opt_int(0);
    if (!newest) return fail(newest.error());
    // With a newest time of 1000, a clock at 900 gives 1001, while a clock at 1000 gives 1000
    // again. An empty table counts as 0.
    if (*newest && now_ms < **newest) return **newest + 1;
    return now_ms;
}

Status touch_clip_row(SqliteDb& db, int64_t id, int64_t now_ms) {
    auto when = next_use_time(db, now_ms);
    if (!when) return fail(when.error());
    auto stmt = db.prepare("UPDATE clips SET last_used_at = ?1 WHERE id = ?2");
    if (!stmt) return fail(stmt.error());
    if (auto ok = (*stmt)->bind_int(1, *when); !ok) return ok;
    if (auto ok = (*stmt)->bind_int(2, id); !ok) return ok;
    // An id without a row changes nothing and is still a success.
    return (*stmt)->run();
}

Result<bool> delete_clip(SqliteDb& db, const HistoryStore& store, int64_t id) {
    auto stmt = db.prepare("DELETE FROM clips WHERE id = ?1");
    if (!stmt) return fail(stmt.error());
    if (auto ok = (*stmt)->bind_int(1, id); !ok) return fail(ok.error());
    if (auto ok = (*stmt)->run(); !ok) return fail(ok.error());
    // The count belongs to the latest statement, so it is read before anything else can run on the
    // connection.
    const bool deleted = db.changes() > 0;
    remove_clip_files(store, id);
    return deleted;
}

Result<std::vector<int64_t>> read_ids(SqliteStatement& select) {
    std::vector<int64_t> ids;
    for (;;) {
        auto row = select.step();
        if (!row) return fail(row.error());
        if (!*row) break;
        auto id = select.column_int(0);
        if (!id) return fail(id.error());
        ids.push_back(*id);
    }
    return ids;
}

Status delete_selected_clips(SqliteDb& db, const HistoryStore& store, SqliteStatement& select) {
    auto ids = read_ids(select);
    if (!ids) return fail(ids.error());
    for (int64_t id : *ids)
        if (auto deleted = delete_clip(db, store, id); !deleted) return fail(deleted.error());
    return {};
}

}  // namespace vornic
