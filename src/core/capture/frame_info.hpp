#pragma once

#include "base/app_error.hpp"
#include "text/json.hpp"

namespace vornic {

struct AppState;

// {"sessionId", "mode", "width", "height", "scaleFactor"} of the current session, or NoSession; a
// screenshot opened again adds "edit" (capture/edit_again.hpp).
Result<Json> capture_frame_info(AppState& state);

}  // namespace vornic
