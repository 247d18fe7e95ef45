#pragma once

#include "base/app_error.hpp"
#include "shortcuts/shortcut_action.hpp"

namespace vornic {

struct AppState;

// The action itself: the popup toggle or a capture start.
Status perform_action(AppState& state, ShortcutAction action);

}  // namespace vornic
