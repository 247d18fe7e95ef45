#pragma once

#include "hash/blake3.hpp"

namespace vornic {

struct AppState;

inline constexpr int64_t kSelfWriteWindowMs = 1500;

// Notes that the program is about to write this content to the clipboard, so the update it causes is
// not recorded again. Replaces any earlier mark; valid for 1.5 s.
void mark_self_write(AppState& state, const Hash32& hash, bool is_image);

// True when the content is the program's own recent write; a match clears the mark, and an expired
// mark is cleared as well. Images match by kind, since their pixels may come back re-encoded.
bool take_self_write(AppState& state, const Hash32& hash, bool is_image);

}  // namespace vornic
