#pragma once

#include <string_view>

namespace vornic {

struct AppState;

// Ends the capture in progress, if any, and destroys the overlay window. Never fails.
void cancel_capture(AppState& state);

// Empties the session slot without touching any window; the overlay's destroy handler uses it.
void clear_capture_session(AppState& state);

// Like cancel_capture, but only while the session with this id is still the current one; a session
// that replaced it is left alone. True when it was cancelled.
bool cancel_capture_session(AppState& state, std::string_view session_id);

}  // namespace vornic
