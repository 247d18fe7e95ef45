#pragma once

namespace vornic {

class Dispatcher;
struct AppState;

// history_edit {id}: closes the popup and opens the image clip in the overlay to edit it again.
void register_edit_commands(Dispatcher& d, AppState& state);

}  // namespace vornic
