/*
 * Describes the current capture session as JSON from one session pointer fetched at the start, so
 * the values belong to the same session.
 */
#include "capture/frame_info.hpp"

#include "capture/capture_session.hpp"
#include "runtime/app_state.hpp"

namespace vornic {

Result<Json> capture_frame_info(AppState& state) {
    const auto session = state.capture_session.current();
    if (!session) return fail(AppError::no_session());
    Json info = Json::object();
    info["sessionId"] = session->id;
    info["mode"] = capture_mode_name(session->mode);
    info["width"] = session->width;
    info["height"] = session->height;
    info["scaleFactor"] = session->scale_factor;
    // Left out, not sent as null, for an ordinary capture.
    if (!session->edit.is_null()) info["edit"] = session->edit;
    return info;
}

}  // namespace vornic
