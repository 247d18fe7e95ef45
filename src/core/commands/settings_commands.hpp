#pragma once

namespace vornic {

struct AppState;
class Dispatcher;

// settings_update and data_open_folder.
void register_settings_commands(Dispatcher& dispatcher, AppState& state);

}  // namespace vornic
