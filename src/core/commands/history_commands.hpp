#pragma once

namespace vornic {

class Dispatcher;
struct AppState;

// history_list, history_sources, history_get_text, history_set_pinned, history_delete, history_clear and
// history_activate.
void register_history_commands(Dispatcher& d, AppState& state);

}  // namespace vornic
