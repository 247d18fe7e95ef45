#include "history/clip_rows.hpp"

namespace vornic {

Status touch_clip_row(SqliteDb& db, int64_t id, int64_t now_ms) {
    auto stmt = db.prepare("UPDATE clips SET last_used_at = ?1 WHERE id = ?2");
    if (!stmt) return fail(stmt.error());
    if (auto ok = (*stmt)->bind_int(1, now_ms); !ok) return ok;
    if (auto ok = (*stmt)->bind_int(2, id); !ok) return ok;
    return (*stmt)->run();
}

}  // namespace vornic
