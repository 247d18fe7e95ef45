/*
 * Wraps SQLite's C interface in owning types and typed results. A SqliteDb holds the connection
 * and a cache of prepared statements; prepare lends one out, the caller binds, steps and reads
 * columns, and the end of the lease resets it for the next user. The cached statements keep the
 * raw connection pointer, so they have to go before the connection does. SQLite's failures are
 * turned into Db errors that carry its result code.
 */
#include "db/sqlite.hpp"

#include <sqlite3.h>

#include <fmt/format.h>

#include "text/utf8_path.hpp"

namespace vornic {
namespace {

// Without a connection only the code's general text is left. Call this right after the failure,
// before another call on the connection replaces its message.
AppError db_error(sqlite3* db, int rc) {
    // The connection's message describes the most recent failure in more detail than the code's text.
    const char* msg = db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
    return AppError::db(rc, msg ? msg : sqlite3_errstr(rc));
}

const char* storage_class_name(int type) {
    switch (type) {
        case SQLITE_INTEGER: return "INTEGER";
        case SQLITE_FLOAT: return "REAL";
        case SQLITE_TEXT: return "TEXT";
        case SQLITE_BLOB: return "BLOB";
        default: return "NULL";
    }
}

}  // namespace

bool is_busy_error(const AppError& error) {
    return error.kind() == AppError::Kind::Db &&
           (error.cause_code() == SQLITE_BUSY || error.cause_code() == SQLITE_LOCKED);
}

AppError db_busy(std::string message) { return AppError::db(SQLITE_BUSY, std::move(message)); }

AppError db_mismatch(std::string message) { return AppError::db(SQLITE_MISMATCH, std::move(message)); }

// Finalizing null does nothing, which matters for SQL text that holds no statement: SQLite
// prepares it as null.
SqliteStatement::~SqliteStatement() { sqlite3_finalize(stmt_); }

// Takes the code from the connection, so it must directly follow the failed call.
AppError SqliteStatement::error() const { return db_error(db_, sqlite3_errcode(db_)); }

// Columns count from 0, while bound parameters count from 1. SQLite may give no name, for instance
// when memory runs out, and then "?" stands in.
AppError SqliteStatement::type_error(int col, const char* expected) const {
    const char* name = sqlite3_column_name(stmt_, col);
    return db_mismatch(fmt::format("column {} holds {}, expected {}", name ? name : "?",
                                   storage_class_name(sqlite3_column_type(stmt_, col)), expected));
}

Status SqliteStatement::bind_int(int index, int64_t value) {
    if (sqlite3_bind_int64(stmt_, index, value) != SQLITE_OK) return fail(error());
    return {};
}

Status SqliteStatement::bind_text(int index, std::string_view value) {
    // The length is passed along because a string_view need not end in a zero byte.
    if (sqlite3_bind_text64(stmt_, index, value.data(), value.size(), SQLITE_TRANSIENT, SQLITE_UTF8) != SQLITE_OK)
        return fail(error());
    return {};
}

Status SqliteStatement::bind_blob(int index, std::span<const uint8_t> value) {
    // A zero-length blob must still bind as a BLOB, not as NULL, so never pass a null pointer.
    static const uint8_t empty = 0;
    const void* data = value.empty() ? &empty : value.data();
    if (sqlite3_bind_blob64(stmt_, index, data, value.size(), SQLITE_TRANSIENT) != SQLITE_OK) return fail(error());
    return {};
}

Status SqliteStatement::bind_null(int index) {
    if (sqlite3_bind_null(stmt_, index) != SQLITE_OK) return fail(error());
    return {};
}

Status SqliteStatement::bind_opt_text(int index, const std::optional<std::string>& value) {
    return value ? bind_text(index, *value) : bind_null(index);
}

Status SqliteStatement::bind_opt_int(int index, std::optional<int64_t> value) {
    return value ? bind_int(index, *value) : bind_null(index);
}

Result<bool> SqliteStatement::step() {
    int rc = sqlite3_step(stmt_);
    if (rc == SQLITE_ROW) return true;
    if (rc == SQLITE_DONE) return false;
    return fail(db_error(db_, rc));
}

// Rows are passed over unread, so the loop ends only when the statement has finished or a step
// fails.
Status SqliteStatement::run() {
    for (;;) {
        auto more = step();
        if (!more) return fail(more.error());
        if (!*more) return {};
    }
}

bool SqliteStatement::column_is_null(int col) const { return sqlite3_column_type(stmt_, col) == SQLITE_NULL; }

Result<int64_t> SqliteStatement::column_int(int col) const {
    // The type is tested first because SQLite would convert silently: the text "12" would read as
    // 12 and "abc" as 0.
    if (sqlite3_column_type(stmt_, col) != SQLITE_INTEGER) return fail(type_error(col, "INTEGER"));
    return static_cast<int64_t>(sqlite3_column_int64(stmt_, col));
}

Result<std::optional<int64_t>> SqliteStatement::column_opt_int(int col) const {
    // Only NULL becomes an empty optional; a value of another wrong type still fails in
    // column_int.
    if (column_is_null(col)) return std::optional<int64_t>();
    auto v = column_int(col);
    if (!v) return fail(v.error());
    return std::optional<int64_t>(*v);
}

Result<std::string> SqliteStatement::column_text(int col) const {
    if (sqlite3_column_type(stmt_, col) != SQLITE_TEXT) return fail(type_error(col, "TEXT"));
    const auto* data = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, col));
    // Asked for after the text, since fetching the text may convert it to UTF-8 and so change its
    // length.
    int len = sqlite3_column_bytes(stmt_, col);
    if (!data) return fail(error());  // out of memory while converting
    // Built with the length, so zero bytes inside the text are kept.
    return std::string(data, static_cast<size_t>(len));
}

Result<std::optional<std::string>> SqliteStatement::column_opt_text(int col) const {
    if (column_is_null(col)) return std::optional<std::string>();
    auto v = column_text(col);
    if (!v) return fail(v.error());
    return std::optional<std::string>(std::move(*v));
}

Result<std::span<const uint8_t>> SqliteStatement::column_blob(int col) const {
    if (sqlite3_column_type(stmt_, col) != SQLITE_BLOB) return fail(type_error(col, "BLOB"));
    const auto* data = static_cast<const uint8_t*>(sqlite3_column_blob(stmt_, col));
    int len = sqlite3_column_bytes(stmt_, col);
    // SQLite returns a null pointer for a zero-length blob, so the length is tested first; null
    // counts as a failure only when there should be bytes.
    if (len == 0) return std::span<const uint8_t>();
    if (!data) return fail(error());
    return std::span<const uint8_t>(data, static_cast<size_t>(len));
}

void SqliteStatement::reset() {
    // The returned code is ignored because it repeats the error of the last step, which step has
    // reported already. A reset keeps the bindings, hence the separate call to clear them.
    sqlite3_reset(stmt_);
    sqlite3_clear_bindings(stmt_);
}

Result<SqliteDb> SqliteDb::open(const std::filesystem::path& path) {
    sqlite3* db = nullptr;
    const std::string name = path_to_utf8(path);
    // The owner serialises every use of the connection, so SQLite's own per-connection mutex is not needed.
    int rc =
        sqlite3_open_v2(name.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
    if (rc != SQLITE_OK) {
        // SQLite usually hands out a connection even when opening fails. The message is read from
        // it before it is closed; closing null does nothing.
        AppError e = db_error(db, rc);
        sqlite3_close(db);
        return fail(std::move(e));
    }
    // Keeps the codes in their plain form, which is_busy_error relies on: SQLITE_BUSY_SNAPSHOT,
    // for example, arrives as SQLITE_BUSY.
    sqlite3_extended_result_codes(db, 0);
    return SqliteDb(db);
}

SqliteDb::SqliteDb(sqlite3* db) : db_(db) {}

// The statements live on the heap and the connection's address stays the same, so a move leaves
// the pointers inside them valid.
SqliteDb::SqliteDb(SqliteDb&& other) noexcept
    : db_(std::exchange(other.db_, nullptr)), cache_(std::move(other.cache_)) {}

SqliteDb& SqliteDb::operator=(SqliteDb&& other) noexcept {
    // Without this test a self-move would close the connection it is meant to keep.
    if (this != &other) {
        close();
        db_ = std::exchange(other.db_, nullptr);
        cache_ = std::move(other.cache_);
    }
    return *this;
}

SqliteDb::~SqliteDb() { close(); }

void SqliteDb::close() {
    // Statements must be finalised before the connection can close.
    cache_.clear();
    if (db_) sqlite3_close(db_);
    // Makes a second close do nothing.
    db_ = nullptr;
}

void SqliteDb::set_busy_timeout(int ms) { sqlite3_busy_timeout(db_, ms); }

// Execution stops at the first statement that fails; those before it stay in effect unless a
// transaction around them is rolled back.
Status SqliteDb::exec(const char* sql) {
    char* msg = nullptr;
    int rc = sqlite3_exec(db_, sql, nullptr, nullptr, &msg);
    if (rc != SQLITE_OK) {
        // Copied before the message is freed, since SQLite allocated it.
        std::string text = msg ? msg : sqlite3_errstr(rc);
        sqlite3_free(msg);
        return fail(AppError::db(rc, std::move(text)));
    }
    return {};
}

Result<StatementLease> SqliteDb::prepare(std::string_view sql) {
    // The cache is keyed by the exact text, so a different space means another statement. The
    // lookup takes the string_view as it is and builds a string only for a new entry.
    auto it = cache_.find(sql);
    if (it == cache_.end()) {
        sqlite3_stmt* stmt = nullptr;
        // Compiles only the first statement in the text. The persistent flag tells SQLite that the
        // statement will be kept for long.
        int rc = sqlite3_prepare_v3(db_, sql.data(), static_cast<int>(sql.size()), SQLITE_PREPARE_PERSISTENT, &stmt,
                                    nullptr);
        if (rc != SQLITE_OK) return fail(db_error(db_, rc));
        it = cache_.emplace(std::string(sql), std::make_unique<SqliteStatement>(db_, stmt)).first;
    }
    // The lease points to the one cached statement, so leases of the same text must not overlap,
    // and none may outlive the cache.
    return StatementLease(*it->second);
}

// Zero until this connection has inserted a row.
int64_t SqliteDb::last_insert_rowid() const { return sqlite3_last_insert_rowid(db_); }

int64_t SqliteDb::changes() const { return sqlite3_changes64(db_); }

}  // namespace vornic
