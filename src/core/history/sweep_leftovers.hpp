#pragma once

#include <cstdint>

#include "base/app_error.hpp"
#include "history/history_store.hpp"

// Start-up clean-up after a process that ended in the middle of writing: recording an image inserts
// the row, writes both PNG files and only then names them in the row, and deleting a clip removes the
// row before its files. A process killed between those steps leaves an image row whose files were never
// named, or files without a row; both are removed. A named clip is never removed for a missing file:
// a lost thumbnail is made again from the image, and a clip whose image is gone keeps its row (using
// it says that the file is missing).
// Files beside a database that was created by this start are never seen here: opening the store has
// moved them away (history_store.hpp).
namespace vornic {

struct SweptLeftovers {
    int64_t rows = 0;         // image rows removed because their files were never named
    int64_t files = 0;        // files removed from "images", "thumbs" and "edits" because no row names them
    int64_t thumbs_made = 0;  // thumbnails made again from the full-size image

    bool any() const { return rows > 0 || files > 0 || thumbs_made > 0; }
};

// Runs under the connection mutex. Db when a query fails (nothing is removed after that); a file that
// cannot be removed or made is skipped.
Result<SweptLeftovers> sweep_leftovers(HistoryStore& store);

}  // namespace vornic
