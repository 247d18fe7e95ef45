#pragma once

namespace vornic {

class Dispatcher;
struct AppState;

// history_edit {id}: closes the popup and opens the image clip in the overlay to edit it again.
// history_pin {id}: shows the image clip in a pin next to the pointer and closes the popup.
void register_edit_commands(Dispatcher& d, AppState& state);

}  // namespace vornic
