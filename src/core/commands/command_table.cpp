#include "commands/command_table.hpp"

#include "commands/app_commands.hpp"
#include "commands/capture_commands.hpp"
#include "commands/dispatcher.hpp"
#include "commands/edit_commands.hpp"
#include "commands/history_commands.hpp"
#include "commands/key_panel_command.hpp"
#include "commands/settings_commands.hpp"
#include "commands/skipped_copy_command.hpp"
#include "commands/window_commands.hpp"

namespace vornic {

void register_all_commands(Dispatcher& dispatcher, AppState& state) {
    register_app_commands(dispatcher, state);
    register_history_commands(dispatcher, state);
    register_capture_commands(dispatcher, state);
    register_edit_commands(dispatcher, state);
    register_window_commands(dispatcher, state);
    register_settings_commands(dispatcher, state);
    register_skipped_copy_command(dispatcher, state);
    register_key_panel_command(dispatcher, state);
}

}  // namespace vornic
