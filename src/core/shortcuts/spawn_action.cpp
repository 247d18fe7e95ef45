#include "shortcuts/spawn_action.hpp"

#include "runtime/app_state.hpp"
#include "shortcuts/perform_action.hpp"

namespace vornic {

void spawn_action(AppState& state, ShortcutAction action) {
    auto started = state.services.threads.post(TaskPool::Blocking, "action", [&state, action] {
        state.services.threads.name_current("action");
        run_action(state, action);
    });
    if (!started) state.services.log.error(log_target::shortcuts, "could not start action thread: {}", started.error());
}

void run_action(AppState& state, ShortcutAction action) {
    if (auto r = perform_action(state, action); !r)
        state.services.log.error(log_target::shortcuts, "action failed: {}", r.error().message());
}

}  // namespace vornic
