#pragma once

#include "base/app_error.hpp"

namespace vornic {

struct AppState;

// Opens the history popup next to the pointer, or destroys it when it is open. The window in front
// is remembered as the paste target before the popup exists. The popup closes when it loses the
// focus, but only after it has had the focus once, so a focus change before its page is ready
// leaves it alone.
Status toggle_history_popup(AppState& state);

}  // namespace vornic
