/*
 * Removes clips whose time is up and tells when the next one is due. Removal first collects ids
 * and hashes, then deletes row by row through delete_clip, and empties the write-ahead log last,
 * when the deletions are already in it.
 */
#include "history/expire_secrets.hpp"

#include <cstring>

#include "history/clip_rows.hpp"

namespace vornic {

Result<std::vector<ExpiredClip>> remove_expired_clips(HistoryStore& store, int64_t now_ms) {
    return store.with_db_retrying([&](SqliteDb& db) -> Result<std::vector<ExpiredClip>> {
        std::vector<ExpiredClip> expired;
        {
            // The inner scope ends this SELECT before the deletes and the log truncation, since a
            // read still open on the connection can keep SQLite from resetting the log.
            auto stmt = db.prepare(
                "SELECT id, hash FROM clips WHERE expires_at IS NOT NULL AND expires_at <= ?1 AND pinned = 0");
            if (!stmt) return fail(stmt.error());
            if (auto ok = (*stmt)->bind_int(1, now_ms); !ok) return fail(ok.error());
            for (;;) {
                auto row = (*stmt)->step();
                if (!row) return fail(row.error());
                if (!*row) break;
                auto id = (*stmt)->column_int(0);
                if (!id) return fail(id.error());
                auto hash = (*stmt)->column_blob(1);
                if (!hash) return fail(hash.error());
                ExpiredClip clip{*id, {}};
                // A stored hash of another length leaves the field zeroed; the clip is removed all
                // the same.
                if (hash->size() == clip.hash.size()) std::memcpy(clip.hash.data(), hash->data(), clip.hash.size());
                expired.push_back(clip);
            }
        }
        // With nothing expired, the log is not truncated either.
        if (expired.empty()) return expired;
        // The connection zeroes what it frees (secure_delete, set when the store is opened).
        for (const ExpiredClip& clip : expired)
            if (auto deleted = delete_clip(db, store, clip.id); !deleted) return fail(deleted.error());
        if (auto emptied =
                truncate_write_ahead_log(db, "the write-ahead log could not be emptied after removing expired clips");
            !emptied)
            return fail(emptied.error());
        return expired;
    });
}

Result<std::optional<int64_t>> next_clip_expiry(HistoryStore& store) {
    return store.with_db([&](SqliteDb& db) -> Result<std::optional<int64_t>> {
        // MIN over no rows still gives one row, holding NULL, which becomes the empty result.
        auto stmt = db.prepare("SELECT MIN(expires_at) FROM clips WHERE expires_at IS NOT NULL");
        if (!stmt) return fail(stmt.error());
        auto row = (*stmt)->step();
        if (!row) return fail(row.error());
        if (!*row) return std::optional<int64_t>();
        auto v = (*stmt)->column_opt_int(0);
        if (!v) return fail(v.error());
        return *v;
    });
}

}  // namespace vornic
