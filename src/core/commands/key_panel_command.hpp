#pragma once

namespace vornic {

struct AppState;
class Dispatcher;

// overlay_key_panel: true when this opening of the overlay shows its key panel (the first few do),
// counting it; a count that cannot be kept is logged and the panel shows all the same.
void register_key_panel_command(Dispatcher& dispatcher, AppState& state);

}  // namespace vornic
