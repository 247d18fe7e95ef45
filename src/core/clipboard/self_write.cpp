#include "clipboard/self_write.hpp"

#include "runtime/app_state.hpp"

namespace vornic {

void mark_self_write(AppState& state, const Hash32& hash, bool is_image) {
    state.self_write.set(state.services.clock.mono_ms() + kSelfWriteWindowMs, hash, is_image);
}

bool take_self_write(AppState& state, const Hash32& hash, bool is_image) {
    return state.self_write.take(state.services.clock.mono_ms(), hash, is_image);
}

}  // namespace vornic
