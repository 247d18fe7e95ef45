#pragma once

#include "util/json.hpp"

namespace vornic {

struct AppState;
class Dispatcher;

// {"version", "os", "paused"} in that order.
Json app_info(AppState& state);

// settings_get and app_info.
void register_app_commands(Dispatcher& dispatcher, AppState& state);

}  // namespace vornic
