#pragma once

#include <sqlite3.h>

#include <string>

#include "fakes/journal.hpp"
#include "history/history_store.hpp"

namespace vornic::testing {

// Notes each row the history's own connection inserts, updates or deletes in the journal
// ("db:update:clips:7"), so a database write takes its place among the other seams' effects.
inline void journal_clip_rows(HistoryStore& store, Journal& journal) {
    store.with_db([&journal](SqliteDb& db) {
        sqlite3_update_hook(
            db.handle(),
            [](void* j, int op, const char*, const char* table, sqlite3_int64 row) {
                const char* what = op == SQLITE_INSERT ? "insert" : op == SQLITE_UPDATE ? "update" : "delete";
                static_cast<Journal*>(j)->add(std::string("db:") + what + ":" + table + ":" + std::to_string(row));
            },
            &journal);
        return 0;
    });
}

}  // namespace vornic::testing
