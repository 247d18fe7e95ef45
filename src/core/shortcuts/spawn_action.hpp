#pragma once

#include "shortcuts/shortcut_action.hpp"

namespace vornic {

struct AppState;

// Queues the action on the blocking pool (it may wait for the UI thread) under the name "action" and
// returns at once. An action that cannot be queued is logged and the press is lost.
void spawn_action(AppState& state, ShortcutAction action);

// The body of an action thread: carries out the action and logs a failure.
void run_action(AppState& state, ShortcutAction action);

}  // namespace vornic
