#pragma once

#include "base/app_error.hpp"
#include "text/json.hpp"

namespace vornic {

struct AppState;

// {"sessionId", "mode", "width", "height", "scaleFactor"} of the current session, or NoSession.
Result<Json> capture_frame_info(AppState& state);

}  // namespace vornic
