/*
 * Keeps a single mark in the shared state for the program's own latest clipboard write. Marking
 * sets it and taking tests and clears it, both under the same mutex, so one mark accounts for at
 * most one update.
 */
#include "clipboard/self_write.hpp"

#include <mutex>

#include "app/app_state.hpp"

namespace vornic {

void mark_self_write(AppState& state, const Hash32& hash, bool is_image) {
    const int64_t deadline = state.services.clock.mono_ms() + kSelfWriteWindowMs;
    std::lock_guard lock(state.self_write_mutex);
    state.self_write = SelfWriteMark{deadline, hash, is_image};
}

bool take_self_write(AppState& state, const Hash32& hash, bool is_image) {
    const int64_t now = state.services.clock.mono_ms();
    std::lock_guard lock(state.self_write_mutex);
    SelfWriteMark& mark = state.self_write;
    if (!mark.deadline_mono_ms) return false;
    // A mark is still valid at exactly its deadline.
    if (now > *mark.deadline_mono_ms) {
        mark = SelfWriteMark{};
        return false;
    }
    // Content that does not match leaves the mark in place for a later update.
    if ((mark.hash && *mark.hash == hash) || (is_image && mark.image)) {
        mark = SelfWriteMark{};
        return true;
    }
    return false;
}

}  // namespace vornic
