#include "shortcuts/spawn_action.hpp"

#include <system_error>
#include <thread>

#include "app/app_state.hpp"
#include "exec/thread_name.hpp"

namespace vornic {

void spawn_action(AppState& state, ShortcutAction action) {
    try {
        std::thread([&state, action] {
            set_current_thread_name("action");
            run_action(state, action);
        }).detach();
    } catch (const std::system_error& e) {
        state.services.log.error(log_target::shortcuts, "could not start action thread: {}", e.code().message());
    }
}

void run_action(AppState& state, ShortcutAction action) {
    if (auto r = perform_action(state, action); !r)
        state.services.log.error(log_target::shortcuts, "action failed: {}", r.error().message());
}

}  // namespace vornic
