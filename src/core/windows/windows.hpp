#pragma once

#include <cstdint>
#include <string_view>

#include "base/app_error.hpp"

namespace vornic {

struct AppState;

// Opens the history popup next to the pointer, or destroys it when it is open. The window in front
// is remembered as the paste target before the popup exists. The popup closes when it loses the
// focus, but only after it has had the focus once, so a focus change before its page is ready
// leaves it alone.
Status toggle_history_popup(AppState& state);

// Brings the settings window forward when it exists (restore, show, focus), otherwise creates it.
Status open_settings_window(AppState& state);

// Destroys the window with the label if it exists; nothing is reported.
void close_window(AppState& state, std::string_view label);

// Shows the window, then gives it the keyboard focus.
Status window_ready(AppState& state, std::string_view label);

}  // namespace vornic
