#pragma once

namespace vornic {

struct AppState;
class Dispatcher;

// capture_frame_info, capture_cancel and capture_commit (the raw PNG body with the x-session-id and
// x-action headers, run on the blocking pool).
void register_capture_commands(Dispatcher& dispatcher, AppState& state);

}  // namespace vornic
