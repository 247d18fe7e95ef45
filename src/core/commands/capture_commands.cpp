#include "commands/capture_commands.hpp"

#include "capture/cancel_capture.hpp"
#include "capture/commit_capture.hpp"
#include "capture/edit_parts.hpp"
#include "capture/frame_info.hpp"
#include "commands/dispatcher.hpp"

namespace vornic {

void register_capture_commands(Dispatcher& d, AppState& state) {
    d.add({.name = "capture_frame_info", .args = {}, .body = [&state](const Invocation&) -> Result<Json> {
               return capture_frame_info(state);
           }});
    d.add({.name = "capture_cancel", .args = {}, .body = [&state](const Invocation&) -> Result<Json> {
               cancel_capture(state);
               return Json();
           }});
    d.add({.name = "capture_commit",
           .args = {},
           .body = [&state](const Invocation& inv) -> Result<Json> {
               auto body = split_commit_body(inv.raw_body(), inv.header("x-edit-length"));
               if (!body) return fail(body.error());
               auto r =
                   commit_capture(state, inv.header("x-session-id"), inv.header("x-action"), body->png, body->document);
               if (!r) return fail(r.error());
               return commit_result_json(*r);
           },
           .raw_body = true,
           .pool = CommandPool::Blocking});
}

}  // namespace vornic
