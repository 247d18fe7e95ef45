#pragma once

#include <cstdint>
#include <string>

#include "base/app_error.hpp"
#include "capture/capture_mode.hpp"

namespace vornic {

struct AppState;

// How long the overlay page has to show itself before the capture is abandoned.
inline constexpr int64_t kOverlayWatchdogMs = 6000;

// Freezes the monitor under the pointer as a new capture session and opens the overlay over it.
// With a capture already on screen it cancels that one instead, whatever the modes. Runs as a
// shortcut's action, on the blocking pool.
Status start_capture(AppState& state, CaptureMode mode);

// The watchdog of one session: waits, then cancels the session if it is still the current one and
// its overlay has not become visible. A committed, cancelled or replaced session is left alone.
// start_capture runs it on a thread of its own: it sleeps for the whole wait, which on a pool would
// hold a thread that commits, pastes and clipboard writes need.
void watch_overlay(AppState& state, const std::string& session_id);

}  // namespace vornic
