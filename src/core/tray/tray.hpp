#pragma once

#include <string_view>

#include "base/app_error.hpp"
#include "ports/shell.hpp"

namespace vornic {

struct AppState;

inline constexpr std::string_view kTrayTooltip = "Vornic by Lanternfox";

// The tray menu, top to bottom, as the shell shows it.
TrayMenu tray_menu();

// Shows the tray icon with its menu; a failure ends start-up.
Status build_tray(AppState& state);

// Handles one click on a menu item; `checked` is the check item's state after the shell toggled it.
void on_tray_menu(AppState& state, std::string_view id, bool checked);

}  // namespace vornic
