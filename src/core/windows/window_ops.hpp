#pragma once

#include <string_view>

#include "base/app_error.hpp"

namespace vornic {

struct AppState;

// Destroys the window with the label if it exists; nothing is reported.
void close_window(AppState& state, std::string_view label);

// Shows the window, then gives it the keyboard focus.
Status window_ready(AppState& state, std::string_view label);

}  // namespace vornic
