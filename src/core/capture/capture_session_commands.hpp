#pragma once

#include "base/app_error.hpp"
#include "util/json.hpp"

namespace vornic {

struct AppState;
class Dispatcher;

// {"sessionId", "mode", "width", "height", "scaleFactor"} of the current session, or NoSession.
Result<Json> capture_frame_info(AppState& state);

// capture_frame_info and capture_cancel.
void register_capture_session_commands(Dispatcher& dispatcher, AppState& state);

}  // namespace vornic
