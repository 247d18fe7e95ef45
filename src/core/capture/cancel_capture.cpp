/*
 * Ends a screenshot by taking the session out of the shared slot under its mutex and then closing
 * the overlay window.
 */
#include "capture/cancel_capture.hpp"

#include <memory>
#include <mutex>

#include "app/app_state.hpp"
#include "capture/capture_session.hpp"
#include "wins/window_labels.hpp"
#include "wins/windows.hpp"

namespace vornic {

void clear_capture_session(AppState& state) {
    std::shared_ptr<CaptureSession> dropped;
    {
        std::lock_guard lock(state.capture_session_mutex);
        dropped = std::move(state.capture_session);
        state.capture_session.reset();
    }
    // The frame is freed here, outside the lock, unless a frame request still holds it.
}

void cancel_capture(AppState& state) {
    clear_capture_session(state);
    close_window(state, kOverlayLabel);
}

bool cancel_capture_session(AppState& state, std::string_view session_id) {
    std::shared_ptr<CaptureSession> dropped;
    {
        std::lock_guard lock(state.capture_session_mutex);
        // Comparing and taking happen under one lock, so no newer session can slip in between and
        // be dropped by mistake.
        if (!state.capture_session || state.capture_session->id != session_id) return false;
        dropped = std::move(state.capture_session);
        state.capture_session.reset();
    }
    // The mutex is free again here: the overlay's destroy handler locks it through
    // clear_capture_session and could otherwise deadlock.
    close_window(state, kOverlayLabel);
    return true;
}

}  // namespace vornic
