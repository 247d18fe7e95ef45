#pragma once

#include <cstdint>
#include <vector>

#include "base/app_error.hpp"
#include "hash/blake3.hpp"
#include "history/history_store.hpp"

namespace vornic {

// A clip removed because its time was up.
struct ExpiredClip {
    int64_t id = 0;
    Hash32 hash{};
};

// Deletes every unpinned clip whose expires_at is at or before now_ms (pinning a clip keeps it: the
// user has said it is wanted, false alarm or not; unpinned later, it goes at the next look), and leaves none of their
// bytes in the database's files: the connection overwrites freed content with zeros (secure_delete), and the
// write-ahead log, which still holds the pages as they were, is checkpointed into history.db and emptied. Returns what
// was removed; Db on failure (clips deleted before it stay deleted). Removing nothing writes nothing.
Result<std::vector<ExpiredClip>> remove_expired_clips(HistoryStore& store, int64_t now_ms);

// The earliest expires_at still in the history, if any. Db on failure.
Result<std::optional<int64_t>> next_clip_expiry(HistoryStore& store);

}  // namespace vornic
