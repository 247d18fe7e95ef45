#pragma once

#include "base/app_error.hpp"
#include "text/json.hpp"

namespace vornic {

struct AppState;
class Dispatcher;

// {"version", "os", "paused"} in that order.
Json app_info(AppState& state);

// Opens the data directory in the system's file manager.
Status data_open_folder(AppState& state);

// settings_get and app_info.
void register_app_commands(Dispatcher& dispatcher, AppState& state);

}  // namespace vornic
