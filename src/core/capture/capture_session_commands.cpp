/*
 * Answers the two capture commands registered on the dispatcher: one reports the session's data as
 * JSON, the other cancels the capture.
 */
#include "capture/capture_session_commands.hpp"

#include <mutex>

#include "app/app_state.hpp"
#include "capture/cancel_capture.hpp"
#include "capture/capture_session.hpp"
#include "commands/dispatcher.hpp"

namespace vornic {

Result<Json> capture_frame_info(AppState& state) {
    // Held until the JSON is filled, because the session can be reset from another thread while it
    // is read.
    std::lock_guard lock(state.capture_session_mutex);
    const auto& session = state.capture_session;
    if (!session) return fail(AppError::no_session());
    Json info = Json::object();
    info["sessionId"] = session->id;
    info["mode"] = session->mode;
    info["width"] = session->width;
    info["height"] = session->height;
    info["scaleFactor"] = session->scale_factor;
    return info;
}

void register_capture_session_commands(Dispatcher& d, AppState& state) {
    // Both bodies hold state by reference, so it must outlive the registered commands.
    d.add({.name = "capture_frame_info", .args = {}, .body = [&state](const Invocation&) -> Result<Json> {
               return capture_frame_info(state);
           }});
    d.add({.name = "capture_cancel", .args = {}, .body = [&state](const Invocation&) -> Result<Json> {
               cancel_capture(state);
               return Json();
           }});
}

}  // namespace vornic
