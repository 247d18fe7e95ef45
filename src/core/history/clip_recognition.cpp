/*
 * Keeps the recognition state of image clips in columns of their row, where 0 means waiting and 1
 * means done. A worker takes ids from waiting_recognitions, asks recognition_source for the file
 * and hands the result to store_recognition. The last two test the state again in their SQL,
 * because a clip may be deleted or finished between the calls. get_recognition reads the stored
 * result, with the codes split from their joined column.
 */
#include "history/clip_recognition.hpp"

#include "history/clip_rows.hpp"

namespace vornic {
namespace {

constexpr char kCodeSeparator = '\x1e';

}  // namespace

// A code must not contain U+001E itself, or split_codes returns it as two. Empty codes do not
// survive the round trip either.
std::string join_codes(const std::vector<std::string>& codes) {
    std::string out;
    for (const auto& code : codes) {
        if (!out.empty()) out += kCodeSeparator;
        out += code;
    }
    return out;
}

std::vector<std::string> split_codes(std::string_view joined) {
    std::vector<std::string> codes;
    // Empty parts are dropped: "A", two separators and "B" give "A" and "B", since the second
    // separator is then found at position 0. An empty column gives no codes.
    while (!joined.empty()) {
        const size_t end = joined.find(kCodeSeparator);
        if (end != 0) codes.emplace_back(joined.substr(0, end));
        if (end == std::string_view::npos) break;
        joined.remove_prefix(end + 1);
    }
    return codes;
}

Result<std::vector<int64_t>> waiting_recognitions(HistoryStore& store, uint32_t limit) {
    return store.with_db([&](SqliteDb& db) -> Result<std::vector<int64_t>> {
        auto stmt = db.prepare("SELECT id FROM clips WHERE recognition = 0 ORDER BY id DESC LIMIT ?1");
        if (!stmt) return fail(stmt.error());
        if (auto ok = (*stmt)->bind_int(1, limit); !ok) return fail(ok.error());
        return read_ids(**stmt);
    });
}

Result<std::optional<std::filesystem::path>> recognition_source(HistoryStore& store, int64_t id) {
    return store.with_db([&](SqliteDb& db) -> Result<std::optional<std::filesystem::path>> {
        auto stmt = db.prepare("SELECT image_file FROM clips WHERE id = ?1 AND recognition = 0");
        if (!stmt) return fail(stmt.error());
        if (auto ok = (*stmt)->bind_int(1, id); !ok) return fail(ok.error());
        auto row = (*stmt)->step();
        if (!row) return fail(row.error());
        // No row and a row without an image file give the same empty result, so the caller can
        // simply skip the clip.
        if (!*row) return std::optional<std::filesystem::path>();
        auto file = (*stmt)->column_opt_text(0);
        if (!file) return fail(file.error());
        if (!*file) return std::optional<std::filesystem::path>();
        // The row names the file; the path is always the store's own, by the id alone.
        return std::optional<std::filesystem::path>(clip_image_path(store, id));
    });
}

Result<bool> store_recognition(HistoryStore& store, int64_t id, const RecognizedContent& content) {
    return store.with_db_retrying([&](SqliteDb& db) -> Result<bool> {
        // The condition on recognition lets only the first result in; a second one matches no row,
        // and changes() then makes the answer false.
        auto stmt = db.prepare(
            "UPDATE clips SET recognition = 1, recognized_text = ?1, recognized_codes = ?2\n"
            "WHERE id = ?3 AND recognition = 0");
        if (!stmt) return fail(stmt.error());
        const std::string codes = join_codes(content.codes);
        for (Status ok : {(*stmt)->bind_text(1, content.text), (*stmt)->bind_text(2, codes), (*stmt)->bind_int(3, id)})
            if (!ok) return fail(ok.error());
        if (auto ok = (*stmt)->run(); !ok) return fail(ok.error());
        return db.changes() > 0;
    });
}

Result<ClipRecognition> get_recognition(HistoryStore& store, int64_t id) {
    return store.with_db([&](SqliteDb& db) -> Result<ClipRecognition> {
        auto stmt = db.prepare(
            "SELECT recognition, recognized_text, recognized_codes FROM clips WHERE id = ?1 AND kind = 'image'");
        if (!stmt) return fail(stmt.error());
        if (auto ok = (*stmt)->bind_int(1, id); !ok) return fail(ok.error());
        auto row = (*stmt)->step();
        if (!row) return fail(row.error());
        if (!*row) return fail(AppError::not_found());
        auto state = (*stmt)->column_opt_int(0);
        if (!state) return fail(state.error());
        auto text = (*stmt)->column_opt_text(1);
        if (!text) return fail(text.error());
        auto codes = (*stmt)->column_opt_text(2);
        if (!codes) return fail(codes.error());
        ClipRecognition r;
        // Only a stored 0 counts as waiting; NULL reads as not waiting, and NULL text or codes
        // read as empty.
        r.waiting = *state && **state == 0;
        r.text = text->value_or(std::string());
        r.codes = split_codes(codes->value_or(std::string()));
        return r;
    });
}

}  // namespace vornic
