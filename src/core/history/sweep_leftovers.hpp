#pragma once

#include <cstdint>

#include "base/app_error.hpp"
#include "history/history_store.hpp"

// Start-up clean-up after a process that ended in the middle of writing: recording an image inserts
// the row, writes both PNG files and only then names them in the row, and deleting a clip removes the
// row before its files. A process killed between those steps leaves an image row without its files or
// files without a row; this removes both so that every image row has its two files and every file in
// "images" and "thumbs" belongs to a row.
namespace vornic {

struct SweptLeftovers {
    int64_t rows = 0;   // image rows removed because their files were never completed
    int64_t files = 0;  // files removed from "images" and "thumbs" because no row names them

    bool any() const { return rows > 0 || files > 0; }
};

// Runs under the connection mutex. Db when a query fails; a file that cannot be removed is skipped.
Result<SweptLeftovers> sweep_leftovers(HistoryStore& store);

}  // namespace vornic
