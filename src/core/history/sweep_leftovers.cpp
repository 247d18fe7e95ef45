/*
 * Brings the clips table and the image folders back into agreement, in one pass inside a single
 * with_db callback. Unfinished image rows are deleted first, then lost thumbnails are remade for
 * rows that name both files, and last the folders are cleared of regular files that no row names.
 * The order matters: names are queried after the row deletions, so a file named by a half-finished
 * row counts as unnamed by then. A failed query ends the pass with its error, while a thumbnail
 * that cannot be remade is left out of the count.
 */
#include "history/sweep_leftovers.hpp"

#include <filesystem>
#include <set>
#include <string>
#include <system_error>
#include <vector>

#include "history/clip_edit_files.hpp"
#include "history/clip_rows.hpp"
#include "history/clip_thumbnail.hpp"
#include "image/png.hpp"
#include "util/file_io.hpp"

namespace vornic {
namespace {

namespace fs = std::filesystem;

// Image rows whose files were never named: the write stopped before the row was completed.
Result<std::vector<int64_t>> unfinished_image_rows(SqliteDb& db) {
    auto stmt = db.prepare("SELECT id FROM clips WHERE kind = 'image' AND (image_file IS NULL OR thumb_file IS NULL)");
    if (!stmt) return fail(stmt.error());
    // The ids are gathered into a vector before the caller deletes anything, so no row disappears
    // while this query is still being stepped.
    return read_ids(**stmt);
}

// Both names are relative: the sweep joins them to images_dir() and thumbs_dir().
struct NamedImage {
    int64_t id = 0;
    std::string image;
    std::string thumb;
};

Result<std::vector<NamedImage>> named_images(SqliteDb& db) {
    auto stmt = db.prepare(
        "SELECT id, image_file, thumb_file FROM clips WHERE kind = 'image' AND image_file IS NOT NULL AND thumb_file "
        "IS "
        "NOT NULL");
    if (!stmt) return fail(stmt.error());
    std::vector<NamedImage> named;
    for (;;) {
        auto row = (*stmt)->step();
        // Two layers: a failed result is a database error, while a false value inside a good one
        // means the rows are exhausted.
        if (!row) return fail(row.error());
        if (!*row) break;
        auto id = (*stmt)->column_int(0);
        if (!id) return fail(id.error());
        auto image = (*stmt)->column_text(1);
        if (!image) return fail(image.error());
        auto thumb = (*stmt)->column_text(2);
        if (!thumb) return fail(thumb.error());
        named.push_back({*id, std::move(*image), std::move(*thumb)});
    }
    return named;
}

// Makes the thumbnail again from the full-size file; false when that cannot be done.
bool remake_thumbnail(const fs::path& image, const fs::path& thumb) {
    auto bytes = read_file(image);
    if (!bytes) return false;
    auto decoded = decode_png(*bytes);
    if (!decoded) return false;
    auto png = clip_thumbnail_png(*decoded);
    if (!png) return false;
    return bool(write_file(thumb, *png));
}

Result<std::set<std::string>> named_files(SqliteDb& db, const char* column) {
    // SQL cannot bind a column name as a parameter, so it is spliced into the text; pass only
    // fixed literals, as the folder table in sweep_leftovers does.
    auto stmt = db.prepare(std::string("SELECT ") + column + " FROM clips WHERE " + column + " IS NOT NULL");
    if (!stmt) return fail(stmt.error());
    std::set<std::string> names;
    for (;;) {
        auto row = (*stmt)->step();
        if (!row) return fail(row.error());
        if (!*row) break;
        auto name = (*stmt)->column_text(0);
        if (!name) return fail(name.error());
        names.insert(std::move(*name));
    }
    return names;
}

int64_t remove_unnamed(const fs::path& dir, const std::set<std::string>& names) {
    int64_t removed = 0;
    std::error_code ec;
    // Paths are collected first and removed after the listing, because whether a directory
    // iterator still sees entries removed during the walk is unspecified.
    std::vector<fs::path> doomed;
    // A folder that cannot be opened yields no entries, and an error midway ends the listing;
    // files gathered until then are still removed.
    for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
        std::error_code type_ec;
        if (!it->is_regular_file(type_ec)) continue;
        if (!names.contains(it->path().filename().string())) doomed.push_back(it->path());
    }
    for (const fs::path& p : doomed) {
        std::error_code remove_ec;
        if (fs::remove(p, remove_ec)) ++removed;
    }
    return removed;
}

}  // namespace

Result<SweptLeftovers> sweep_leftovers(HistoryStore& store) {
    return store.with_db([&store](SqliteDb& db) -> Result<SweptLeftovers> {
        SweptLeftovers swept;
        auto unfinished = unfinished_image_rows(db);
        if (!unfinished) return fail(unfinished.error());
        for (int64_t id : *unfinished) {
            // The row goes first; its files, if any, are swept with the other unnamed files below.
            auto deleted = delete_clip(db, store, id);
            if (!deleted) return fail(deleted.error());
            if (*deleted) ++swept.rows;
        }

        auto named = named_images(db);
        if (!named) return fail(named.error());
        for (const NamedImage& clip : *named) {
            std::error_code ec;
            const fs::path image = store.images_dir() / clip.image;
            const fs::path thumb = store.thumbs_dir() / clip.thumb;
            // With an error code, is_regular_file answers false on failure, so a thumbnail whose
            // status cannot be read is treated as lost.
            if (!fs::is_regular_file(thumb, ec) && fs::is_regular_file(image, ec) && remake_thumbnail(image, thumb))
                ++swept.thumbs_made;
        }

        const std::pair<const fs::path*, const char*> folders[] = {{&store.images_dir(), "image_file"},
                                                                   {&store.thumbs_dir(), "thumb_file"}};
        for (const auto& [dir, column] : folders) {
            auto names = named_files(db, column);
            // Stopping here protects live clips: with an empty or partial set, remove_unnamed
            // would take their files for leftovers.
            if (!names) return fail(names.error());
            swept.files += remove_unnamed(*dir, *names);
        }
        std::set<int64_t> image_ids;
        for (const NamedImage& clip : *named)
            image_ids.insert(clip.id);
        swept.files += sweep_clip_edits(store, image_ids);
        return swept;
    });
}

}  // namespace vornic
