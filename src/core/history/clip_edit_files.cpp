/*
 * Keeps the editable form of an image clip as two files named after the clip's id: the source PNG
 * and a JSON document of annotations. Both live in an "edits" folder beside the store's images
 * folder, and the pair counts only when both files are there. Storing checks the clip's row inside
 * with_db and gives the document its final name last; loading treats an incomplete pair as no
 * edit. The sweep compares the folder with a set of image ids and deletes whatever is not half of
 * a complete, wanted pair.
 */
#include "history/clip_edit_files.hpp"

#include <charconv>
#include <system_error>
#include <vector>

#include "text/utf8_path.hpp"
#include "util/file_io.hpp"

namespace vornic {
namespace {

namespace fs = std::filesystem;

// part_of takes the suffix from the first dot, so "12.json.part" matches neither accepted suffix
// and the sweep removes such a leftover.
constexpr std::string_view kPartial = ".json.part";

fs::path partial_document_path(const HistoryStore& store, int64_t id) {
    return clip_edits_dir(store) / (std::to_string(id) + std::string(kPartial));
}

// A missing row is a false value, not an error; errors are kept for a statement that could not be
// prepared, bound or stepped.
Result<bool> row_exists(SqliteDb& db, int64_t id) {
    auto stmt = db.prepare("SELECT 1 FROM clips WHERE id = ?1");
    if (!stmt) return fail(stmt.error());
    if (auto ok = (*stmt)->bind_int(1, id); !ok) return fail(ok.error());
    auto row = (*stmt)->step();
    if (!row) return fail(row.error());
    return *row;
}

// The id a file of the folder belongs to and whether it is the document; none for a name the folder
// never holds for long (a half-written document, anything else).
struct Part {
    int64_t id = 0;
    bool document = false;
};

std::optional<Part> part_of(const std::string& name) {
    const size_t dot = name.find('.');
    if (dot == 0 || dot == std::string::npos) return std::nullopt;
    const std::string_view suffix = std::string_view(name).substr(dot);
    if (suffix != ".png" && suffix != ".json") return std::nullopt;
    Part part;
    // An id too large for int64_t sets ec, and a non-digit such as the x in "12x.png" stops the
    // parse before the dot; both are rejected.
    const auto [end, ec] = std::from_chars(name.data(), name.data() + dot, part.id);
    if (ec != std::errc() || end != name.data() + dot || part.id <= 0) return std::nullopt;
    // Only the spelling that std::to_string produces counts: "012.png" parses as 12 but is
    // refused, since the path functions would never look for it.
    if (std::to_string(part.id) != name.substr(0, dot)) return std::nullopt;
    part.document = suffix == ".json";
    return part;
}

}  // namespace

fs::path clip_edits_dir(const HistoryStore& store) { return store.images_dir().parent_path() / "edits"; }

fs::path clip_source_path(const HistoryStore& store, int64_t id) {
    return clip_edits_dir(store) / (std::to_string(id) + ".png");
}

fs::path clip_edit_document_path(const HistoryStore& store, int64_t id) {
    return clip_edits_dir(store) / (std::to_string(id) + ".json");
}

Status store_clip_edit(HistoryStore& store, int64_t id, std::span<const uint8_t> source_png,
                       std::string_view document) {
    return store.with_db([&](SqliteDb& db) -> Status {
        auto exists = row_exists(db, id);
        if (!exists) return fail(exists.error());
        // Without this check files could be written for an id that has no row.
        if (!*exists) return fail(AppError::not_found());
        const fs::path dir = clip_edits_dir(store);
        if (auto ec = create_private_dir(dir)) return fail(AppError::io(ec, path_to_valid_utf8(dir)));
        const fs::path partial = partial_document_path(store, id);
        Status written = write_file(clip_source_path(store, id), source_png);
        // The document is written under the partial name and moved over only once the PNG and the
        // full text are written, so a failed write never leaves a cut-off text under the final
        // name.
        if (written) written = write_file(partial, document);
        if (written) {
            if (std::error_code ec = replace_file(partial, clip_edit_document_path(store, id)))
                written = fail(AppError::io(ec, path_to_valid_utf8(partial)));
        }
        // A failure drops everything kept for this id, including a pair stored earlier, whose PNG
        // may already have been overwritten.
        if (!written) remove_clip_edit(store, id);
        return written;
    });
}

Result<std::optional<ClipEditFiles>> load_clip_edit(const HistoryStore& store, int64_t id,
                                                    uint64_t max_document_bytes) {
    std::error_code ec;
    const fs::path source = clip_source_path(store, id);
    const fs::path document = clip_edit_document_path(store, id);
    // Either file missing gives an empty optional, which callers must tell apart from an error.
    if (!fs::is_regular_file(source, ec) || !fs::is_regular_file(document, ec)) return std::optional<ClipEditFiles>();
    // The size is checked before the document is read into memory; a document of exactly
    // max_document_bytes still passes.
    if (const auto size = fs::file_size(document, ec); !ec && size > max_document_bytes)
        return fail(AppError::internal("the annotations' document has " + std::to_string(size) + " bytes, more than " +
                                       std::to_string(max_document_bytes)));
    auto png = read_file(source);
    if (!png) return fail(png.error());
    auto text = read_file<std::string>(document);
    if (!text) return fail(text.error());
    return std::optional<ClipEditFiles>(ClipEditFiles{std::move(*png), std::move(*text)});
}

// The document goes first: once it is gone load_clip_edit finds no pair, even if a later removal
// fails. Errors are ignored, and a file that isn't there is not one.
void remove_clip_edit(const HistoryStore& store, int64_t id) {
    std::error_code ec;
    fs::remove(clip_edit_document_path(store, id), ec);
    fs::remove(partial_document_path(store, id), ec);
    fs::remove(clip_source_path(store, id), ec);
}

int64_t sweep_clip_edits(const HistoryStore& store, const std::set<int64_t>& image_ids) {
    const fs::path dir = clip_edits_dir(store);
    std::error_code ec;
    // Names are collected before anything is deleted, so the folder isn't changed while it is
    // being listed and each file can be checked against its partner.
    std::set<std::string> names;
    // If the folder doesn't exist, ec is set, the loop is skipped and the result is 0.
    for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
        std::error_code type_ec;
        if (it->is_regular_file(type_ec)) names.insert(it->path().filename().string());
    }
    int64_t removed = 0;
    for (const std::string& name : names) {
        const auto part = part_of(name);
        bool keep = part && image_ids.contains(part->id);
        if (keep) {
            // The other half of the pair.
            const std::string other = std::to_string(part->id) + (part->document ? ".png" : ".json");
            keep = names.contains(other);
        }
        std::error_code remove_ec;
        // fs::remove returns false when it fails or finds nothing, so only files really deleted
        // are counted.
        if (!keep && fs::remove(dir / name, remove_ec)) ++removed;
    }
    return removed;
}

}  // namespace vornic
