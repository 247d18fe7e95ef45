/*
 * Decides what becomes of the words and codes read from an image, and carries out the two outcomes
 * that store none of them. check_recognized_secret() touches no database: its mark goes to
 * store_masked_recognition(), and a Remove goes to remove_recognized_secret(). When the latter
 * returns false, the worker masks the clip instead. Both act only on a row with recognition = 0.
 */
#include "history/recognized_secret.hpp"

#include "history/clip_rows.hpp"
#include "secrets/detect_secret.hpp"

namespace vornic {
namespace {

// The words, then each code on a line of its own: a token split over the two is not one the rules
// would take from a copied text either.
std::string recognized_words(const RecognizedContent& content) {
    std::string all = content.text;
    for (const auto& code : content.codes) {
        all += '\n';
        all += code;
    }
    return all;
}

}  // namespace

RecognizedSecret check_recognized_secret(const RecognizedContent& content, const HistorySettings& settings,
                                         int64_t now_ms) {
    if (settings.secret_handling == SecretHandling::Record) return {};
    const std::string words = recognized_words(content);
    const auto hit = detect_secret(words);
    if (!hit) return {};
    ClipSecret mark{std::string(secret_kind_name(hit->kind)), "gambar: " + masked_preview(words, *hit), std::nullopt};
    // Returned before the expiry is worked out, so a pinned clip that ends up masked gets no
    // removal time.
    if (settings.secret_handling == SecretHandling::Skip) return {RecognizedSecret::Action::Remove, hit->kind, mark};
    // Minutes become milliseconds in 64 bits: 5 minutes from now_ms 1000 gives 301000. A setting
    // of 0 leaves expires_at empty.
    if (settings.secret_expiry_minutes > 0) mark.expires_at = now_ms + int64_t{settings.secret_expiry_minutes} * 60'000;
    return {RecognizedSecret::Action::Mask, hit->kind, std::move(mark)};
}

Result<bool> store_masked_recognition(HistoryStore& store, int64_t id, const ClipSecret& mark) {
    return store.with_db_retrying([&](SqliteDb& db) -> Result<bool> {
        auto stmt = db.prepare(
            "UPDATE clips SET recognition = 1, recognized_text = '', recognized_codes = '',\n"
            "                 secret_kind = ?1, secret_preview = ?2, expires_at = ?3\n"
            "WHERE id = ?4 AND recognition = 0");
        if (!stmt) return fail(stmt.error());
        auto& s = **stmt;
        for (Status ok : {s.bind_text(1, mark.kind), s.bind_text(2, mark.preview), s.bind_opt_int(3, mark.expires_at),
                          s.bind_int(4, id)})
            if (!ok) return fail(ok.error());
        if (auto ok = s.run(); !ok) return fail(ok.error());
        return db.changes() > 0;
    });
}

Result<bool> remove_recognized_secret(HistoryStore& store, int64_t id) {
    // Kept outside the lambda, so a rerun after a failed log truncation still knows the clip was
    // deleted: it finds no row, yet empties the log and returns true.
    bool removed = false;
    auto done = store.with_db_retrying([&](SqliteDb& db) -> Status {
        // Pinned is looked up here, after the reading, so a pin set while the image was being read
        // still counts.
        auto waiting = db.prepare("SELECT 1 FROM clips WHERE id = ?1 AND recognition = 0 AND pinned = 0");
        if (!waiting) return fail(waiting.error());
        if (auto ok = (*waiting)->bind_int(1, id); !ok) return fail(ok.error());
        auto row = (*waiting)->step();
        if (!row) return fail(row.error());
        if (*row) {
            auto deleted = delete_clip(db, store, id);
            if (!deleted) return fail(deleted.error());
            removed = removed || *deleted;
        }
        if (!removed) return {};
        return truncate_write_ahead_log(
            db, "the write-ahead log could not be emptied after removing an image that holds a secret");
    });
    if (!done) return fail(done.error());
    return removed;
}

}  // namespace vornic
