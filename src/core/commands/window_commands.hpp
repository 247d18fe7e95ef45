#pragma once

namespace vornic {

struct AppState;
class Dispatcher;

// window_ready (show and focus the calling page's window) and popup_close.
void register_window_commands(Dispatcher& dispatcher, AppState& state);

}  // namespace vornic
