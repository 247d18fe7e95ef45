#include "commands/command_table.hpp"

#include "capture/capture_session_commands.hpp"
#include "capture/commit_capture.hpp"
#include "commands/app_commands.hpp"
#include "commands/history_activate.hpp"
#include "settings/settings_commands.hpp"
#include "commands/dispatcher.hpp"
#include "history/history_commands.hpp"
#include "wins/window_commands.hpp"

namespace vornic {

void register_all_commands(Dispatcher& dispatcher, AppState& state) {
    register_app_commands(dispatcher, state);
    register_history_commands(dispatcher, state);
    register_capture_session_commands(dispatcher, state);
    register_window_commands(dispatcher, state);
    register_settings_commands(dispatcher, state);
    register_activate_command(dispatcher, state);
    register_capture_commit_command(dispatcher, state);
}

}  // namespace vornic
