#include "commands/command_table.hpp"

#include "capture/capture_session_commands.hpp"
#include "commands/app_commands.hpp"
#include "commands/dispatcher.hpp"
#include "history/history_commands.hpp"
#include "wins/window_commands.hpp"

namespace vornic {

void register_all_commands(Dispatcher& dispatcher, AppState& state) {
    register_app_commands(dispatcher, state);
    register_history_commands(dispatcher, state);
    register_capture_session_commands(dispatcher, state);
    register_window_commands(dispatcher, state);
}

}  // namespace vornic
