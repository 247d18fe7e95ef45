#pragma once

#include "runtime/skipped_copy.hpp"
#include "text/json.hpp"

namespace vornic {

struct AppState;
class Dispatcher;

// {"kind": "text" | "image" | "files", "size", "limit", "at"}: sizes in bytes, the time in milliseconds
// since the Unix epoch.
Json skipped_copy_json(const SkippedCopy& copy);

// history_skipped: the last copy left out for its size that the user has not been told of, or null.
// Answering it counts as telling: the next call answers null until another copy is skipped.
void register_skipped_copy_command(Dispatcher& dispatcher, AppState& state);

}  // namespace vornic
