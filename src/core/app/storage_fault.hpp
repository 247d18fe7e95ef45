#pragma once

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "base/app_error.hpp"
#include "ports/clock.hpp"

namespace vornic {

// Why the history could not be opened at start, as far as the user can act on it.
enum class StorageFaultKind {
    Damaged,        // history.db is not a database, or a malformed one
    FolderInPlace,  // a folder where history.db should be
    Locked,         // another program holds the database's lock
    ReadOnly,       // the data folder or the database cannot be written
    Full,           // the disk is full
    NotAFolder,     // a file where the data folder (or one inside it) should be
    Other,          // another failure of the history
    NotStorage,     // start-up failed elsewhere (the folders could not be found, the tray)
};

struct StorageFault {
    StorageFaultKind kind = StorageFaultKind::Other;
    std::filesystem::path database;  // history.db in the data folder
    std::filesystem::path data_dir;
    std::string technical;  // the error's own text
    // The database can be moved aside and a fresh one started: nothing of it is deleted.
    bool can_move_aside = false;
};

// Sorts a start-up failure by what the user can do about it; the history's are Io or Db.
StorageFault classify_storage_fault(const AppError& error, const std::filesystem::path& data_dir);

// What the dialog says, in the program's language: what is wrong and where, what the user can do, then
// the technical text.
struct StorageFaultMessage {
    std::string title;
    std::string text;
    std::string move_button;  // empty when the database cannot be moved aside
    std::string quit_button;
};
StorageFaultMessage storage_fault_message(const StorageFault& fault, const std::filesystem::path& moved_to);

// Where a damaged history.db goes: "history.db.broken-<yyyyMMdd-HHmmss>" beside it (with "_2", "_3" ...
// while that name is taken), and its "-wal" and "-shm" files after the new name, so that the three stay
// one database. The first of each pair is what exists now.
std::vector<std::pair<std::filesystem::path, std::filesystem::path>> move_aside_plan(
    const std::filesystem::path& database, const LocalTime& now);

// Carries out the plan: the -wal and -shm first, the database last, so that a new database never meets
// the old one's log. Stops at the first failure (Io); what was moved stays moved, nothing is deleted.
Status move_database_aside(const std::vector<std::pair<std::filesystem::path, std::filesystem::path>>& plan);

// What the user is told when the history turns out damaged while the program runs.
struct DamageNotice {
    std::string title;
    std::string text;
};
DamageNotice history_damage_notice(const std::filesystem::path& database, const std::string& technical);

}  // namespace vornic
