#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/app_error.hpp"
#include "history/history_store.hpp"
#include "ports/shell.hpp"
#include "text/json.hpp"

namespace vornic {

// One page of clip list items, pinned clips first, then the most recently used (equal times: higher
// id first). limit is clamped to 1..200. A query that is not blank after trimming white space keeps
// only clips whose text, or the words or a code read from whose image, contains it (ASCII letters
// ignore case; "%", "_" and "\" are literal).
// Item members: id, kind, preview, fileCount?, width?, height?, sourceApp?, pinned, byteSize,
// createdAt, lastUsedAt, hasHtml? (true for a text kept with its HTML form), secretKind?; for images
// also recognitionWaiting? (true while the words are not read yet and recognition_on says they are being
// read), textRead? (true when words or a code were read from it), code? (the first code read from it)
// and, when the query matched what was read, textMatch {"in": "text" | "code", "excerpt": the line or
// code that holds it}; optional ones are left out when absent. A text recorded as a secret has its
// masked preview and secretKind (the kind's stored name) in place of its text, and a query finds it only
// by the words of its kind ("token GitHub"), never by its text. Db on failure, also for a column of an
// unexpected type.
Result<Json> history_list(HistoryStore& store, const std::optional<std::string>& query, uint32_t offset, uint32_t limit,
                          bool recognition_on = false);

// The distinct non-empty source programs of the history, the most recently used first (by the latest
// use of any clip from that program), at most limit of them. Db on failure.
Result<std::vector<std::string>> history_sources(HistoryStore& store, uint32_t limit);

// The LIKE pattern for a search query: trimmed, "\", "%" and "_" escaped with "\" (in that order),
// wrapped in "%"; none for a missing or blank query.
std::optional<std::string> search_pattern(const std::optional<std::string>& query);

// The preview of a clip as the list shows it: the first 300 characters of a text, the file name of
// a file list's first path, "" otherwise.
std::string clip_preview(ClipKind kind, const std::optional<std::string>& text);

// A clip's stored text ("" when it has none; the JSON array for file lists). NotFound, Db.
Result<std::string> history_get_text(HistoryStore& store, int64_t id);

// Makes the clip the most recently used one: its last use becomes now_ms. Db on failure; an unknown id
// changes nothing.
Status touch_clip(HistoryStore& store, int64_t id, int64_t now_ms);

// Pins or unpins a clip without touching its time. NotFound when no clip has the id, Db.
Status history_set_pinned(HistoryStore& store, int64_t id, bool pinned);

// Deletes a clip and its files (the files are removed even when the row is missing). NotFound, Db.
Status history_delete(HistoryStore& store, int64_t id);

// Deletes every clip, or every unpinned clip when keep_pinned, with their files. The first failing
// delete stops it with Db; rows deleted before stay deleted.
Status clear_history(HistoryStore& store, bool keep_pinned);

// clear_history, then "history:changed" {"reason": "cleared"} on success only.
Status history_clear(HistoryStore& store, Shell& shell, bool keep_pinned);

}  // namespace vornic
