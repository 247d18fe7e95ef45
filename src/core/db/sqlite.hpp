#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/app_error.hpp"

struct sqlite3;
struct sqlite3_stmt;

namespace vornic {

// True for a Db error that says another connection holds the lock ("database is locked"): the same
// operation may succeed when it is run again.
bool is_busy_error(const AppError& error);

// A Db error for work that another connection kept from completing (SQLite's "database is locked").
AppError db_busy(std::string message);

// A Db error for a stored value that breaks the program's expectations (SQLite's "datatype mismatch").
AppError db_mismatch(std::string message);

// A prepared statement. Parameters are positional (?1, ?2 ...) and bound by their 1-based index;
// values are copied into SQLite, so temporaries may be bound. Column reads are typed: a column whose
// storage class is not the expected one fails as Db instead of being converted silently.
class SqliteStatement {
public:
    SqliteStatement(sqlite3* db, sqlite3_stmt* stmt) : db_(db), stmt_(stmt) {}
    ~SqliteStatement();
    SqliteStatement(const SqliteStatement&) = delete;
    SqliteStatement& operator=(const SqliteStatement&) = delete;

    Status bind_int(int index, int64_t value);
    Status bind_text(int index, std::string_view value);
    Status bind_blob(int index, std::span<const uint8_t> value);
    Status bind_null(int index);
    Status bind_opt_text(int index, const std::optional<std::string>& value);
    Status bind_opt_int(int index, std::optional<int64_t> value);

    // True when a row is ready to be read, false when the statement has finished.
    Result<bool> step();
    // Steps a statement that returns no rows (or whose rows are not needed) to its end.
    Status run();

    bool column_is_null(int col) const;
    Result<int64_t> column_int(int col) const;
    Result<std::optional<int64_t>> column_opt_int(int col) const;
    Result<std::string> column_text(int col) const;
    Result<std::optional<std::string>> column_opt_text(int col) const;
    // The bytes of a BLOB column; valid until the next step or reset.
    Result<std::span<const uint8_t>> column_blob(int col) const;

    // Makes the statement ready for a new run and drops its bindings.
    void reset();

private:
    AppError error() const;
    AppError type_error(int col, const char* expected) const;

    sqlite3* db_;
    sqlite3_stmt* stmt_;
};

// A statement borrowed from the connection's cache; it is reset and its bindings dropped when the
// lease ends, so the next user starts clean.
class StatementLease {
public:
    explicit StatementLease(SqliteStatement& stmt) : stmt_(&stmt) {}
    ~StatementLease() {
        if (stmt_) stmt_->reset();
    }
    StatementLease(StatementLease&& other) noexcept : stmt_(std::exchange(other.stmt_, nullptr)) {}
    StatementLease(const StatementLease&) = delete;
    StatementLease& operator=(const StatementLease&) = delete;
    StatementLease& operator=(StatementLease&&) = delete;

    SqliteStatement* operator->() const { return stmt_; }
    SqliteStatement& operator*() const { return *stmt_; }

private:
    SqliteStatement* stmt_;
};

// One SQLite connection. Not synchronised: the owner guards it (the history store's mutex).
// Statements are prepared once per distinct SQL text and kept for the connection's lifetime.
class SqliteDb {
public:
    // Opens the file for reading and writing, creating it when missing. Failure is Db.
    static Result<SqliteDb> open(const std::filesystem::path& path);

    SqliteDb(SqliteDb&&) noexcept;
    SqliteDb& operator=(SqliteDb&&) noexcept;
    ~SqliteDb();

    // How long a statement waits for another connection's lock before it fails as busy.
    void set_busy_timeout(int ms);
    // Runs a batch of statements that take no parameters (pragmas, schema).
    Status exec(const char* sql);
    // The cached statement for this SQL text, prepared on first use.
    Result<StatementLease> prepare(std::string_view sql);

    // The raw handle, for installing functions on this connection.
    sqlite3* handle() const { return db_; }

    int64_t last_insert_rowid() const;
    // Rows changed by the most recent INSERT, UPDATE or DELETE.
    int64_t changes() const;

private:
    explicit SqliteDb(sqlite3* db);
    void close();

    sqlite3* db_ = nullptr;
    std::map<std::string, std::unique_ptr<SqliteStatement>, std::less<>> cache_;
};

}  // namespace vornic
