#include "history/history_schema.hpp"

#include <fmt/format.h>

#include <iterator>

namespace vornic {
namespace {

// The tables of the first version; every later change is a step below.
constexpr const char* kBaseSchema =
    "CREATE TABLE clips (\n"
    "    id INTEGER PRIMARY KEY AUTOINCREMENT,\n"
    "    kind TEXT NOT NULL CHECK (kind IN ('text', 'image', 'files')),\n"
    "    text TEXT,\n"
    "    image_file TEXT,\n"
    "    thumb_file TEXT,\n"
    "    width INTEGER,\n"
    "    height INTEGER,\n"
    "    byte_size INTEGER NOT NULL,\n"
    "    hash BLOB NOT NULL,\n"
    "    source_app TEXT,\n"
    "    pinned INTEGER NOT NULL DEFAULT 0 CHECK (pinned IN (0, 1)),\n"
    "    created_at INTEGER NOT NULL,\n"
    "    last_used_at INTEGER NOT NULL\n"
    ");\n"
    "CREATE UNIQUE INDEX idx_clips_hash ON clips (hash);\n"
    "CREATE INDEX idx_clips_order ON clips (pinned DESC, last_used_at DESC);";

// A text copied with an HTML form keeps it beside the plain text; NULL for every other clip.
constexpr const char* kHtmlColumn = "ALTER TABLE clips ADD COLUMN html TEXT;";

// The words and codes read from image clips. recognition: NULL for a clip with nothing to read, 0 while
// an image waits for it, 1 once done. Codes are joined by U+001E, which no typed text holds.
constexpr const char* kRecognitionColumns =
    "ALTER TABLE clips ADD COLUMN recognition INTEGER CHECK (recognition IN (0, 1));\n"
    "ALTER TABLE clips ADD COLUMN recognized_text TEXT;\n"
    "ALTER TABLE clips ADD COLUMN recognized_codes TEXT;\n"
    "UPDATE clips SET recognition = 0 WHERE kind = 'image';\n"
    "CREATE INDEX idx_clips_recognition_waiting ON clips (id) WHERE recognition = 0;";

struct SchemaStep {
    int version;      // the user_version the database has after this step
    const char* sql;  // what the step changes; it runs in one transaction with the new version
};

// Each step takes a database from the version before it to its own. Steps only add: a column that an
// older build does not know is left alone by its queries, which name their columns.
// Texts taken for secrets: their kind, the masked preview the list shows, and when they are removed.
constexpr const char* kSecretColumns =
    "ALTER TABLE clips ADD COLUMN secret_kind TEXT;\n"
    "ALTER TABLE clips ADD COLUMN secret_preview TEXT;\n"
    "ALTER TABLE clips ADD COLUMN expires_at INTEGER;\n"
    "CREATE INDEX idx_clips_expires ON clips (expires_at) WHERE expires_at IS NOT NULL;";

constexpr SchemaStep kSteps[] = {
    {1, kBaseSchema},
    {2, kHtmlColumn},
    {3, kRecognitionColumns},
    {4, kSecretColumns},
};

Result<int64_t> read_version(SqliteDb& db) {
    auto stmt = db.prepare("PRAGMA user_version");
    if (!stmt) return fail(stmt.error());
    auto row = (*stmt)->step();
    if (!row) return fail(row.error());
    if (!*row) return int64_t{0};
    auto v = (*stmt)->column_int(0);
    if (!v) return fail(v.error());
    return *v;
}

Status run_step(SqliteDb& db, const SchemaStep& step) {
    if (auto ok = db.exec("BEGIN IMMEDIATE;"); !ok) return ok;
    Status done = db.exec(step.sql);
    if (done) done = db.exec(fmt::format("PRAGMA user_version = {};", step.version).c_str());
    if (done) done = db.exec("COMMIT;");
    if (!done) (void)db.exec("ROLLBACK;");
    return done;
}

}  // namespace

int history_schema_version() { return std::prev(std::end(kSteps))->version; }

Result<bool> migrate_history_schema(SqliteDb& db) {
    auto version = read_version(db);
    if (!version) return fail(version.error());
    if (*version > history_schema_version())
        return fail(AppError::db(0, fmt::format("history.db was written by a newer version of Vornic (version {}, "
                                                "this one knows up to {}); it is left as it is",
                                                *version, history_schema_version())));
    const bool created = *version == 0;
    for (const SchemaStep& step : kSteps) {
        if (step.version <= *version) continue;
        if (auto ok = run_step(db, step); !ok) return fail(ok.error());
    }
    return created;
}

}  // namespace vornic
