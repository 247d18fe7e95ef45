#include "history/history_store.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <system_error>

#include "db/sqlite_like.hpp"
#include "history/clip_edit_files.hpp"
#include "history/clip_kind.hpp"
#include "history/history_schema.hpp"
#include "history/unknown_files.hpp"
#include "text/utf8_path.hpp"
#include "util/file_io.hpp"

namespace vornic {
namespace {

namespace fs = std::filesystem;

Status create_dir(const fs::path& dir) {
    std::error_code ec = create_private_dir(dir);
    if (ec) return fail(AppError::io(ec, path_to_valid_utf8(dir)));
    // create_directories reports success for an existing file of that name on some platforms.
    if (!fs::is_directory(dir, ec))
        return fail(AppError::io(std::make_error_code(std::errc::not_a_directory), path_to_valid_utf8(dir)));
    return {};
}

constexpr int kSqliteNotADb = 26;  // SQLITE_NOTADB

constexpr const char* kPragmas =
    "PRAGMA journal_mode = WAL;\n"
    "PRAGMA synchronous = NORMAL;\n"
    "PRAGMA foreign_keys = ON;\n"
    "PRAGMA busy_timeout = 2000;\n"
    // Deleted and rewritten content is overwritten with zeros, so a removed clip (a secret) leaves no
    // bytes behind in free space.
    "PRAGMA secure_delete = ON;";

// Searching reads every stored text; a page cache that holds a full history of typical clips keeps
// each search from re-reading the file. It is an upper bound, not an allocation.
constexpr const char* kCacheSize = "PRAGMA cache_size = -16384;";

// True when the tables were created now, false when they were there.
Result<bool> migrate(SqliteDb& db) {
    if (auto ok = db.exec(kPragmas); !ok) return fail(ok.error());
    if (auto ok = db.exec(kCacheSize); !ok) return fail(ok.error());
    if (auto ok = install_like(db.handle()); !ok) return fail(ok.error());
    return migrate_history_schema(db);
}

// A file that does not start as an SQLite database is refused before SQLite opens it: on such a file
// SQLite fails with "file is not a database" and, closing, deletes the -wal and -shm beside it, which may
// hold what can still be recovered. An empty file is a new database.
Status check_header(const fs::path& db) {
    static constexpr char kMagic[16] = {'S', 'Q', 'L', 'i', 't', 'e', ' ', 'f',
                                        'o', 'r', 'm', 'a', 't', ' ', '3', '\0'};
    std::error_code ec;
    if (!fs::is_regular_file(db, ec) || fs::file_size(db, ec) == 0 || ec) return {};
    std::ifstream in(db, std::ios::binary);
    char head[sizeof kMagic] = {};
    if (!in.read(head, sizeof head)) return fail(AppError::db(kSqliteNotADb, "file is not a database"));
    if (!std::equal(std::begin(kMagic), std::end(kMagic), head))
        return fail(AppError::db(kSqliteNotADb, "file is not a database"));
    return {};
}

}  // namespace

Result<std::shared_ptr<HistoryStore>> open_history_store(const fs::path& data_dir) {
    const fs::path images = data_dir / "images";
    const fs::path thumbs = data_dir / "thumbs";
    for (const fs::path& dir : {data_dir, images, thumbs})
        if (auto ok = create_dir(dir); !ok) return fail(ok.error());

    if (auto ok = check_header(data_dir / "history.db"); !ok) return fail(ok.error());
    auto db = SqliteDb::open(data_dir / "history.db");
    if (!db) return fail(db.error());
    // Before the first statement: setting the journal mode also waits for another program's lock.
    db->set_busy_timeout(HistoryStore::kBusyTimeoutMs);
    auto created = migrate(*db);
    if (!created) return fail(created.error());
    std::optional<std::string> kept_folder;
    if (*created) {
        auto kept = keep_unknown_files(data_dir);
        if (!kept) return fail(kept.error());
        kept_folder = std::move(*kept);
    }
    return std::make_shared<HistoryStore>(images, thumbs, std::move(*db), std::move(kept_folder));
}

void HistoryStore::note_damage(const AppError& error) {
    // SQLITE_CORRUPT and SQLITE_NOTADB: the file's pages are not what they should be.
    constexpr int kCorrupt = 11;
    constexpr int kNotADb = 26;
    if (error.kind() != AppError::Kind::Db) return;
    if ((error.cause_code() & 0xFF) != kCorrupt && (error.cause_code() & 0xFF) != kNotADb) return;
    if (damage_reported_ || !damage_handler_) return;
    damage_reported_ = true;
    damage_handler_(error);
}

std::string clip_file_name(int64_t id) { return std::to_string(id) + ".png"; }

fs::path clip_image_path(const HistoryStore& store, int64_t id) { return store.images_dir() / clip_file_name(id); }

fs::path clip_thumb_path(const HistoryStore& store, int64_t id) { return store.thumbs_dir() / clip_file_name(id); }

Result<StoredClip> get_clip(HistoryStore& store, int64_t id) {
    return store.with_db([id](SqliteDb& db) -> Result<StoredClip> {
        auto stmt = db.prepare("SELECT id, kind, text, hash, html FROM clips WHERE id = ?1");
        if (!stmt) return fail(stmt.error());
        if (auto ok = (*stmt)->bind_int(1, id); !ok) return fail(ok.error());
        auto row = (*stmt)->step();
        if (!row) return fail(row.error());
        if (!*row) return fail(AppError::not_found());

        StoredClip clip;
        auto cid = (*stmt)->column_int(0);
        if (!cid) return fail(cid.error());
        auto kind_name = (*stmt)->column_text(1);
        if (!kind_name) return fail(kind_name.error());
        const std::optional<ClipKind> kind = clip_kind_from_name(*kind_name);
        if (!kind) return fail(db_mismatch(fmt::format("unknown clip kind {}", *kind_name)));
        auto text = (*stmt)->column_opt_text(2);
        if (!text) return fail(text.error());
        auto hash = (*stmt)->column_blob(3);
        if (!hash) return fail(hash.error());
        auto html = (*stmt)->column_opt_text(4);
        if (!html) return fail(html.error());
        clip.id = *cid;
        clip.kind = *kind;
        clip.text = std::move(*text);
        if (clip.kind == ClipKind::Text) clip.html = std::move(*html);
        if (hash->size() == clip.hash.size()) std::copy(hash->begin(), hash->end(), clip.hash.begin());
        return clip;
    });
}

Status truncate_write_ahead_log(SqliteDb& db, std::string_view busy) {
    auto stmt = db.prepare("PRAGMA wal_checkpoint(TRUNCATE)");
    if (!stmt) return fail(stmt.error());
    auto row = (*stmt)->step();
    if (!row) return fail(row.error());
    // The first column is 1 when another connection kept the checkpoint from completing.
    if (*row && (*stmt)->column_int(0).value_or(1) != 0) return fail(db_busy(std::string(busy)));
    return {};
}

Status checkpoint_history(HistoryStore& store) {
    return store.with_db([](SqliteDb& db) -> Status {
        return truncate_write_ahead_log(
            db, "the write-ahead log could not be emptied: another program is using history.db");
    });
}

void remove_clip_files(const HistoryStore& store, int64_t id) {
    std::error_code ec;
    fs::remove(clip_image_path(store, id), ec);
    fs::remove(clip_thumb_path(store, id), ec);
    remove_clip_edit(store, id);
}

}  // namespace vornic
