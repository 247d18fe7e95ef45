#pragma once

#include "base/app_error.hpp"

namespace vornic {

struct AppState;

// Brings the settings window forward when it exists (restore, show, focus), otherwise creates it.
Status open_settings_window(AppState& state);

}  // namespace vornic
