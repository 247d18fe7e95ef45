/*
 * Serves the history list, its search and the actions on single clips or the whole history. A
 * search text becomes a LIKE pattern in search_pattern, history_list runs one statement with it,
 * and list_item turns each row into the JSON object for the pages. The actions wrap the shared row
 * functions in with_db_retrying and report NotFound where a missing clip matters. Only
 * history_clear sends an event itself.
 */
#include "history/history_queries.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <vector>

#include "history/clip_kind.hpp"
#include "history/clip_recognition.hpp"
#include "history/clip_rows.hpp"
#include "history/clip_text.hpp"
#include "history/file_list.hpp"
#include "history/history_events.hpp"
#include "secrets/secret_kind.hpp"
#include "history/recognition_match.hpp"

namespace vornic {
namespace {

// Counted in Unicode scalar values, not bytes.
constexpr size_t kPreviewChars = 300;
constexpr uint32_t kMaxPage = 200;

// Reads the columns by position, so the indexes here must follow the SELECT in history_list. An
// error in one row fails the whole list. The query is given only while a search is active;
// recognition_on affects nothing but the waiting mark.
Result<Json> list_item(const SqliteStatement& row, const std::optional<std::string>& query, bool recognition_on) {
    auto id = row.column_int(0);
    if (!id) return fail(id.error());
    auto kind_name = row.column_text(1);
    if (!kind_name) return fail(kind_name.error());
    const std::optional<ClipKind> kind = clip_kind_from_name(*kind_name);
    if (!kind) return fail(db_mismatch(fmt::format("unknown clip kind {}", *kind_name)));
    auto text = row.column_opt_text(2);
    if (!text) return fail(text.error());
    auto width = row.column_opt_int(3);
    if (!width) return fail(width.error());
    auto height = row.column_opt_int(4);
    if (!height) return fail(height.error());
    auto source = row.column_opt_text(5);
    if (!source) return fail(source.error());
    auto pinned = row.column_int(6);
    if (!pinned) return fail(pinned.error());
    auto byte_size = row.column_int(7);
    if (!byte_size) return fail(byte_size.error());
    auto created = row.column_int(8);
    if (!created) return fail(created.error());
    auto last_used = row.column_int(9);
    if (!last_used) return fail(last_used.error());
    auto has_html = row.column_int(10);
    if (!has_html) return fail(has_html.error());
    auto secret_kind = row.column_opt_text(11);
    if (!secret_kind) return fail(secret_kind.error());
    auto secret_preview = row.column_opt_text(12);
    if (!secret_preview) return fail(secret_preview.error());

    auto recognition = row.column_opt_int(13);
    if (!recognition) return fail(recognition.error());
    auto recognized_text = row.column_opt_text(14);
    if (!recognized_text) return fail(recognized_text.error());
    auto recognized_codes = row.column_opt_text(15);
    if (!recognized_codes) return fail(recognized_codes.error());
    auto has_words = row.column_int(16);
    if (!has_words) return fail(has_words.error());

    // Checked before the casts to uint32_t below, which would otherwise wrap a negative or
    // oversized value into a plausible size. A missing side is allowed and left out of the item.
    for (const auto& side : {*width, *height})
        if (side && (*side < 0 || *side > int64_t{UINT32_MAX})) return fail(db_mismatch("image size out of range"));

    Json item = Json::object();
    item["id"] = *id;
    item["kind"] = std::string(clip_kind_name(*kind));
    // A secret's text stays out of the list: its kind and masked preview stand for it.
    if (*secret_kind) {
        // A secret without a stored preview gets an empty one, never its text.
        item["preview"] = secret_preview->value_or(std::string());
        item["secretKind"] = **secret_kind;
    } else {
        item["preview"] = clip_preview(*kind, *text);
    }
    if (*kind == ClipKind::Files && *text) {
        auto paths = parse_file_list(**text);
        // A stored list that cannot be parsed counts as 0 files instead of failing the page.
        item["fileCount"] = paths ? paths->size() : 0;
    }
    if (*width) item["width"] = static_cast<uint32_t>(**width);
    if (*height) item["height"] = static_cast<uint32_t>(**height);
    if (*source) item["sourceApp"] = std::move(**source);
    item["pinned"] = *pinned == 1;
    item["byteSize"] = *byte_size;
    item["createdAt"] = *created;
    item["lastUsedAt"] = *last_used;
    if (*kind == ClipKind::Text && *has_html != 0) item["hasHtml"] = true;
    if (*kind == ClipKind::Image) {
        if (recognition_on && *recognition && **recognition == 0) item["recognitionWaiting"] = true;
        const std::vector<std::string> codes = split_codes(recognized_codes->value_or(std::string()));
        if (!codes.empty()) item["code"] = codes.front();
        // Set when words or codes were found. The words are tested in SQL by column 16, because
        // column 14 is NULL outside a search.
        if (*has_words != 0 || !codes.empty()) item["textRead"] = true;
        if (query) {
            // An image can be in the results without a match here, and then has no textMatch.
            if (auto match = recognition_match(*query, recognized_text->value_or(std::string()), codes))
                item["textMatch"] = Json{{"in", match->in_code ? "code" : "text"}, {"excerpt", match->excerpt}};
        }
    }
    return item;
}

// The words of a secret's kind, from its stored name, as SQL: a search finds a secret by these alone.
std::string secret_label_sql() {
    // Names and labels go between single quotes as they are, so none may contain an apostrophe. A
    // stored kind that is not in the list is searched by its own name.
    std::string sql = "(CASE secret_kind";
    for (SecretKind kind : kAllSecretKinds)
        sql += fmt::format(" WHEN '{}' THEN '{}'", secret_kind_name(kind), secret_kind_label(kind));
    return sql + " ELSE secret_kind END)";
}

}  // namespace

std::optional<std::string> search_pattern(const std::optional<std::string>& query) {
    if (!query) return std::nullopt;
    // A query of white space alone gives no pattern, which history_list treats as no search at
    // all.
    std::string_view trimmed = trim_unicode_whitespace(*query);
    if (trimmed.empty()) return std::nullopt;
    std::string pattern = "%";
    // Room for the worst case, where each byte is escaped, plus the two outer percent signs.
    pattern.reserve(trimmed.size() * 2 + 2);
    // One pass gives the same result as escaping "\" first, then "%", then "_".
    for (char c : trimmed) {
        // These characters would act as wildcards or as the escape itself. The query 50%_a becomes
        // %50\%\_a%, which finds that text literally. Going byte by byte is fine for UTF-8, as
        // these ASCII values do not occur inside longer sequences.
        if (c == '\\' || c == '%' || c == '_') pattern += '\\';
        pattern += c;
    }
    pattern += '%';
    return pattern;
}

std::string clip_preview(ClipKind kind, const std::optional<std::string>& text) {
    if (!text) return {};
    if (kind == ClipKind::Text) return std::string(first_scalars(*text, kPreviewChars));
    if (kind == ClipKind::Files) {
        // Only the first path is shown, by its file name: a list starting with C:\docs\a.txt gives
        // a.txt. A broken or empty list gives an empty preview.
        auto paths = parse_file_list(*text);
        if (!paths || paths->empty()) return {};
        return std::string(path_file_name(paths->front()));
    }
    // An image has no text preview, even if its row holds text.
    return {};
}

Result<Json> history_list(HistoryStore& store, const std::optional<std::string>& query, uint32_t offset, uint32_t limit,
                          bool recognition_on) {
    // A limit of 0 becomes 1 and a limit of 1000 becomes 200.
    limit = std::clamp<uint32_t>(limit, 1, kMaxPage);
    const std::optional<std::string> pattern = search_pattern(query);
    return store.with_db([&](SqliteDb& db) -> Result<Json> {
        // Built once, since the labels do not change while the program runs. A NULL ?1 switches
        // the filter off and also keeps the recognised text out of the rows. A secret is matched
        // by the words of its kind alone, so a search cannot reveal what its text contains. The id
        // at the end of the order separates clips with equal times, so that pages cut by OFFSET
        // have a definite order.
        static const std::string kListSql = fmt::format(
            "SELECT id, kind, text, width, height, source_app, pinned, byte_size, created_at, last_used_at,\n"
            "       html IS NOT NULL, secret_kind, secret_preview,\n"
            "       recognition, CASE WHEN ?1 IS NULL THEN NULL ELSE recognized_text END, recognized_codes,\n"
            "       ifnull(recognized_text, '') <> ''\n"
            "FROM clips\n"
            "WHERE (?1 IS NULL\n"
            "       OR (secret_kind IS NULL AND (text LIKE ?1 ESCAPE '\\' OR recognized_text LIKE ?1 ESCAPE '\\'\n"
            "                                    OR recognized_codes LIKE ?1 ESCAPE '\\'))\n"
            "       OR (secret_kind IS NOT NULL AND {} LIKE ?1 ESCAPE '\\'))\n"
            "ORDER BY pinned DESC, last_used_at DESC, id DESC\n"
            "LIMIT ?2 OFFSET ?3",
            secret_label_sql());
        auto stmt = db.prepare(kListSql.c_str());
        if (!stmt) return fail(stmt.error());
        if (auto ok = (*stmt)->bind_opt_text(1, pattern); !ok) return fail(ok.error());
        if (auto ok = (*stmt)->bind_int(2, limit); !ok) return fail(ok.error());
        if (auto ok = (*stmt)->bind_int(3, offset); !ok) return fail(ok.error());

        Json items = Json::array();
        for (;;) {
            auto row = (*stmt)->step();
            if (!row) return fail(row.error());
            if (!*row) break;
            // The query is passed on only if it gave a pattern, so list_item looks for matches
            // just when the rows were filtered.
            auto item = list_item(**stmt, pattern ? query : std::nullopt, recognition_on);
            if (!item) return fail(item.error());
            items.push_back(std::move(*item));
        }
        return items;
    });
}

Result<std::vector<std::string>> history_sources(HistoryStore& store, uint32_t limit) {
    return store.with_db([&](SqliteDb& db) -> Result<std::vector<std::string>> {
        // Each source comes once, placed by its most recently used clip. Sources beginning with
        // "vornic:" are left out; that prefix is 7 characters long, and the comparison is
        // case-sensitive, unlike LIKE.
        auto stmt = db.prepare(
            "SELECT source_app FROM clips\n"
            "WHERE source_app IS NOT NULL AND source_app <> '' AND substr(source_app, 1, 7) <> 'vornic:'\n"
            "GROUP BY source_app\n"
            "ORDER BY MAX(last_used_at) DESC, MAX(id) DESC\n"
            "LIMIT ?1");
        if (!stmt) return fail(stmt.error());
        if (auto ok = (*stmt)->bind_int(1, limit); !ok) return fail(ok.error());
        std::vector<std::string> sources;
        for (;;) {
            auto row = (*stmt)->step();
            if (!row) return fail(row.error());
            if (!*row) break;
            auto source = (*stmt)->column_text(0);
            if (!source) return fail(source.error());
            sources.push_back(std::move(*source));
        }
        return sources;
    });
}

Result<std::string> history_get_text(HistoryStore& store, int64_t id) {
    auto clip = get_clip(store, id);
    if (!clip) return fail(clip.error());
    // A clip without text gives an empty string, not an error.
    return clip->text.value_or(std::string());
}

Status touch_clip(HistoryStore& store, int64_t id, int64_t now_ms) {
    // An id without a row is not reported here, unlike in history_set_pinned and history_delete.
    return store.with_db_retrying([&](SqliteDb& db) { return touch_clip_row(db, id, now_ms); });
}

Status history_set_pinned(HistoryStore& store, int64_t id, bool pinned) {
    return store.with_db_retrying([&](SqliteDb& db) -> Status {
        auto stmt = db.prepare("UPDATE clips SET pinned = ?1 WHERE id = ?2");
        if (!stmt) return fail(stmt.error());
        if (auto ok = (*stmt)->bind_int(1, pinned ? 1 : 0); !ok) return ok;
        if (auto ok = (*stmt)->bind_int(2, id); !ok) return ok;
        if (auto ok = (*stmt)->run(); !ok) return ok;
        // SQLite counts a matched row as changed even when the value stays the same, so pinning a
        // pinned clip succeeds and 0 means that there is no such row.
        if (db.changes() == 0) return fail(AppError::not_found());
        return {};
    });
}

Status history_delete(HistoryStore& store, int64_t id) {
    return store.with_db_retrying([&](SqliteDb& db) -> Status {
        auto deleted = delete_clip(db, store, id);
        if (!deleted) return fail(deleted.error());
        // delete_clip has by then removed any files left under this id, so NotFound speaks only of
        // the row.
        if (!*deleted) return fail(AppError::not_found());
        return {};
    });
}

Status clear_history(HistoryStore& store, bool keep_pinned) {
    return store.with_db_retrying([&](SqliteDb& db) -> Status {
        auto stmt = db.prepare(keep_pinned ? "SELECT id FROM clips WHERE pinned = 0" : "SELECT id FROM clips");
        if (!stmt) return fail(stmt.error());
        // The clips go one by one rather than in a single DELETE, because each has files to remove
        // as well.
        return delete_selected_clips(db, store, **stmt);
    });
}

Status history_clear(HistoryStore& store, Shell& shell, bool keep_pinned) {
    if (auto ok = clear_history(store, keep_pinned); !ok) return ok;
    // Sent only after the clearing has succeeded and with_db_retrying has returned, also when
    // there was nothing to delete. A failed send does not change the result.
    emit_history_changed(shell, history_cleared_payload());
    return {};
}

}  // namespace vornic
