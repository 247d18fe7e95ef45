#include "capture/cancel_capture.hpp"

#include <memory>

#include "capture/capture_session.hpp"
#include "runtime/app_state.hpp"
#include "windows/window_labels.hpp"
#include "windows/window_ops.hpp"

namespace vornic {

void clear_capture_session(AppState& state) {
    // The frame is freed here, outside the slot's lock, unless a frame request still holds it.
    state.capture_session.replace(nullptr);
}

void cancel_capture(AppState& state) {
    clear_capture_session(state);
    close_window(state, kOverlayLabel);
}

bool cancel_capture_session(AppState& state, std::string_view session_id) {
    const auto dropped =
        state.capture_session.take_if([&](const CaptureSession& session) { return session.id == session_id; });
    if (!dropped) return false;
    close_window(state, kOverlayLabel);
    return true;
}

}  // namespace vornic
