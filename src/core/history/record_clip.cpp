#include "history/record_clip.hpp"

#include <vector>

#include <fmt/format.h>

#include "history/clip_hash.hpp"
#include "history/clip_kind.hpp"
#include "history/clip_rows.hpp"
#include "history/clip_thumbnail.hpp"
#include "history/file_list.hpp"
#include "util/file_io.hpp"

namespace vornic {
namespace {

// The columns that differ by kind, as the INSERT binds them.
struct RowValues {
    std::optional<std::string> text;
    std::optional<std::string> html;
    std::optional<int64_t> width;
    std::optional<int64_t> height;
    // Bytes of the text, of the JSON or of the raw pixels, not of the PNG on disk: a 100 x 50
    // image with four bytes per pixel counts 20000.
    int64_t byte_size = 0;
};

RowValues row_values(const ClipContent& content) {
    RowValues v;
    if (const auto* t = std::get_if<ClipText>(&content)) {
        v.text = t->text;
        v.html = t->html;
        v.byte_size = static_cast<int64_t>(t->text.size());
    } else if (const auto* f = std::get_if<ClipFiles>(&content)) {
        v.text = files_to_json_text(f->paths);
        v.byte_size = static_cast<int64_t>(v.text->size());
    } else {
        const auto& image = std::get<RgbaImage>(content);
        v.width = image.width;
        v.height = image.height;
        v.byte_size = static_cast<int64_t>(image.pixels.size());
    }
    return v;
}

// The stored clip with this content, and whether it is an image whose files were never named (its
// recording failed and could not be undone).
struct Existing {
    int64_t id = 0;
    bool unfinished = false;
};

Result<std::optional<Existing>> find_by_hash(SqliteDb& db, const Hash32& hash) {
    auto stmt = db.prepare(
        "SELECT id, kind = 'image' AND (image_file IS NULL OR thumb_file IS NULL) FROM clips WHERE hash = ?1");
    if (!stmt) return fail(stmt.error());
    if (auto ok = (*stmt)->bind_blob(1, hash); !ok) return fail(ok.error());
    auto row = (*stmt)->step();
    if (!row) return fail(row.error());
    if (!*row) return std::optional<Existing>();
    auto id = (*stmt)->column_int(0);
    if (!id) return fail(id.error());
    auto unfinished = (*stmt)->column_int(1);
    if (!unfinished) return fail(unfinished.error());
    return std::optional<Existing>(Existing{*id, *unfinished != 0});
}

// Removes an image clip whose files were not completed: the files first, since on a full disk the
// room they took is what the delete needs. A failed delete is reported with what went before it.
Status undo_image_clip(SqliteDb& db, const HistoryStore& store, int64_t id, const std::optional<AppError>& cause) {
    remove_clip_files(store, id);
    auto deleted = delete_clip(db, store, id);
    if (deleted) return {};
    return fail(
        AppError::db(deleted.error().cause_code(),
                     fmt::format("could not remove the unfinished image clip {}{}: {}", id,
                                 cause ? " after " + cause->message() : std::string(), deleted.error().detail())));
}

const ClipSecret* secret_of(const ClipContent& content) {
    const auto* t = std::get_if<ClipText>(&content);
    return t && t->secret ? &*t->secret : nullptr;
}

Result<int64_t> insert(SqliteDb& db, const ClipContent& content, const Hash32& hash,
                       const std::optional<std::string>& source_app, int64_t now) {
    RowValues v = row_values(content);
    const ClipSecret* secret = secret_of(content);
    auto stmt = db.prepare(
        "INSERT INTO clips (kind, text, width, height, byte_size, hash, source_app, pinned, created_at, last_used_at,\n"
        "                   html, secret_kind, secret_preview, expires_at, recognition)\n"
        "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, 0, ?8, ?8, ?9, ?10, ?11, ?12, CASE WHEN ?1 = 'image' THEN 0 END)");
    if (!stmt) return fail(stmt.error());
    auto& s = **stmt;
    const std::optional<std::string> no_text;
    for (Status ok : {s.bind_text(1, clip_kind_name(clip_kind(content))), s.bind_opt_text(2, v.text),
                      s.bind_opt_int(3, v.width), s.bind_opt_int(4, v.height), s.bind_int(5, v.byte_size),
                      s.bind_blob(6, hash), s.bind_opt_text(7, source_app), s.bind_int(8, now),
                      s.bind_opt_text(9, v.html), s.bind_opt_text(10, secret ? std::optional(secret->kind) : no_text),
                      s.bind_opt_text(11, secret ? std::optional(secret->preview) : no_text),
                      s.bind_opt_int(12, secret ? secret->expires_at : std::nullopt)})
        if (!ok) return fail(ok.error());
    if (auto ok = s.run(); !ok) return fail(ok.error());
    return db.last_insert_rowid();
}

// A secret copied again is masked as it is now, and its removal counts from this copy.
Status remark_secret(SqliteDb& db, int64_t id, const ClipSecret& secret) {
    auto stmt = db.prepare("UPDATE clips SET secret_kind = ?1, secret_preview = ?2, expires_at = ?3 WHERE id = ?4");
    if (!stmt) return fail(stmt.error());
    auto& s = **stmt;
    for (Status ok : {s.bind_text(1, secret.kind), s.bind_text(2, secret.preview), s.bind_opt_int(3, secret.expires_at),
                      s.bind_int(4, id)})
        if (!ok) return ok;
    return s.run();
}

// Writes the full-size and thumbnail files of a new image clip and names them in its row.
Status store_image_files(SqliteDb& db, const HistoryStore& store, int64_t id, const RgbaImage& image,
                         std::optional<std::span<const uint8_t>> png_bytes, PngEncoding encoding, ParallelJobs* jobs) {
    // Checked before anything reads the pixels: encoding or scaling a short buffer would read past it.
    uint64_t pixels = uint64_t{image.width} * image.height;
    if (pixels > UINT64_MAX / 4 || image.pixels.size() < pixels * 4)
        return fail(AppError::internal("bad image buffer"));

    if (png_bytes) {
        if (auto ok = write_file(clip_image_path(store, id), *png_bytes); !ok) return ok;
    } else {
        auto png = encode_png(image.pixels, image.width, image.height, encoding, jobs);
        if (!png) return fail(png.error());
        if (auto ok = write_file(clip_image_path(store, id), *png); !ok) return ok;
    }

    auto thumb_png = clip_thumbnail_png(image, encoding);
    if (!thumb_png) return fail(thumb_png.error());
    if (auto ok = write_file(clip_thumb_path(store, id), *thumb_png); !ok) return ok;

    auto stmt = db.prepare("UPDATE clips SET image_file = ?1, thumb_file = ?1 WHERE id = ?2");
    if (!stmt) return fail(stmt.error());
    if (auto ok = (*stmt)->bind_text(1, clip_file_name(id)); !ok) return ok;
    if (auto ok = (*stmt)->bind_int(2, id); !ok) return ok;
    return (*stmt)->run();
}

// Deletes the unpinned clips beyond the limit, least recently used last in the listing order. The clip
// just recorded is one of those kept, whatever its time says; only a limit of 0 keeps none.
Status trim(SqliteDb& db, const HistoryStore& store, uint32_t item_limit, int64_t new_id) {
    if (item_limit == 0) {
        auto stmt = db.prepare("SELECT id FROM clips WHERE pinned = 0");
        if (!stmt) return fail(stmt.error());
        return delete_selected_clips(db, store, **stmt);
    }
    auto stmt = db.prepare(
        "SELECT id FROM clips WHERE pinned = 0 AND id <> ?2 ORDER BY last_used_at DESC, id DESC LIMIT -1 OFFSET ?1");
    if (!stmt) return fail(stmt.error());
    if (auto ok = (*stmt)->bind_int(1, int64_t{item_limit} - 1); !ok) return ok;
    if (auto ok = (*stmt)->bind_int(2, new_id); !ok) return ok;
    return delete_selected_clips(db, store, **stmt);
}

}  // namespace

Result<RecordedClip> record_clip(HistoryStore& store, Clock& clock, const ClipContent& content,
                                 const std::optional<std::string>& source_app, uint32_t item_limit,
                                 std::optional<std::span<const uint8_t>> png_bytes, PngEncoding png_encoding,
                                 RecordHelp help) {
    // Hashed once, before the retries: the content does not change between them.
    const Hash32 hash = help.hash ? *help.hash : clip_hash(content);
    return store.with_db_retrying([&](SqliteDb& db) -> Result<RecordedClip> {
        auto now = next_use_time(db, clock.now_ms());
        if (!now) return fail(now.error());

        auto existing = find_by_hash(db, hash);
        if (!existing) return fail(existing.error());
        if (*existing && (*existing)->unfinished) {
            // Recorded before without its files: this copy records it whole.
            if (auto ok = undo_image_clip(db, store, (*existing)->id, std::nullopt); !ok) return fail(ok.error());
        } else if (*existing) {
            if (auto ok = touch_clip_row(db, (*existing)->id, *now); !ok) return fail(ok.error());
            if (const ClipSecret* secret = secret_of(content))
                if (auto ok = remark_secret(db, (*existing)->id, *secret); !ok) return fail(ok.error());
            return RecordedClip{(*existing)->id, false};
        }

        auto id = insert(db, content, hash, source_app, *now);
        if (!id) return fail(id.error());

        if (const auto* image = std::get_if<RgbaImage>(&content)) {
            if (auto ok = store_image_files(db, store, *id, *image, png_bytes, png_encoding, help.jobs); !ok) {
                // Leave no trace of the half-recorded clip; the first error is the one reported, and
                // an undo that fails as well says so (the next copy of the image replaces the row).
                if (auto undone = undo_image_clip(db, store, *id, ok.error()); !undone) return fail(undone.error());
                return fail(ok.error());
            }
        }

        if (auto ok = trim(db, store, item_limit, *id); !ok) return fail(ok.error());
        return RecordedClip{*id, true};
    });
}

}  // namespace vornic
