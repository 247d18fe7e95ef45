#pragma once

namespace vornic {

struct AppState;
class Dispatcher;

// Every command the pages may call.
void register_all_commands(Dispatcher& dispatcher, AppState& state);

}  // namespace vornic
