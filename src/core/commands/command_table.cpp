#include "commands/command_table.hpp"

#include "commands/app_commands.hpp"
#include "commands/dispatcher.hpp"
#include "history/history_commands.hpp"

namespace vornic {

void register_all_commands(Dispatcher& dispatcher, AppState& state) {
    register_app_commands(dispatcher, state);
    register_history_commands(dispatcher, state);
}

}  // namespace vornic
