#include "commands/capture_commands.hpp"

#include "capture/cancel_capture.hpp"
#include "capture/commit_capture.hpp"
#include "capture/capture_session.hpp"
#include "capture/edit_document.hpp"
#include "capture/edit_parts.hpp"
#include "pins/pin_clip.hpp"
#include "runtime/app_state.hpp"
#include "capture/frame_info.hpp"
#include "commands/dispatcher.hpp"

namespace vornic {
namespace {

// The picture's top-left corner on the screen: the session's monitor plus the document's source; none
// (next to the pointer) without a document that says.
std::optional<PinPlace> capture_pin_place(AppState& state, std::optional<std::string_view> document) {
    const auto session = state.capture_session.current();
    if (!session || !document) return std::nullopt;
    auto doc = read_edit_document(*document);
    if (!doc) return std::nullopt;
    return PinPlace{session->x + int32_t(doc->source.x), session->y + int32_t(doc->source.y), 1.0};
}

}  // namespace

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
               const std::string action = inv.header("x-action");
               // Where the picture lay on the screen, taken before the commit ends the session.
               const std::optional<PinPlace> place =
                   action == "pin" ? capture_pin_place(state, body->document) : std::nullopt;
               // A body that is the PNG alone goes to the clipboard as the very buffer the page sent; one
               // followed by its annotations' document has the PNG's bytes copied out first.
               auto r = body->document
                            ? commit_capture(state, inv.header("x-session-id"), action, body->png, body->document)
                            : commit_capture(state, inv.header("x-session-id"), action, inv.shared_raw_body());
               if (!r) return fail(r.error());
               if (action == "pin" && r->clip_id) {
                   if (auto pinned = open_pin(state, *r->clip_id, place); !pinned) return fail(pinned.error());
               }
               return commit_result_json(*r);
           },
           .raw_body = true,
           .pool = CommandPool::Blocking});
}

}  // namespace vornic
