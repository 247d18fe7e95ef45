/*
 * Registers two commands that act on one history clip, chosen by its id, both on the blocking
 * pool. The work is done by edit_clip_again and open_pin; a failure becomes the command's error
 * and success answers null.
 */
#include "commands/edit_commands.hpp"

#include "capture/edit_again.hpp"
#include "commands/dispatcher.hpp"
#include "pins/pin_clip.hpp"
#include "windows/window_labels.hpp"
#include "windows/window_ops.hpp"

namespace vornic {

void register_edit_commands(Dispatcher& d, AppState& state) {
    d.add({.name = "history_edit",
           .args = {{"id", ArgType::I64}},
           .body = [&state](const Invocation& inv) -> Result<Json> {
               // The popup goes before the clip is opened, so it is gone even when the edit fails.
               close_window(state, kPopupLabel);
               if (auto opened = edit_clip_again(state, inv.i64("id")); !opened) return fail(opened.error());
               return Json();
           },
           .pool = CommandPool::Blocking});
    d.add({.name = "history_pin",
           .args = {{"id", ArgType::I64}},
           .body = [&state](const Invocation& inv) -> Result<Json> {
               auto pinned = open_pin(state, inv.i64("id"));
               if (!pinned) return fail(pinned.error());
               // Reached only once the pin is open, so a failed pin leaves the popup as it was.
               close_window(state, kPopupLabel);
               return Json();
           },
           .pool = CommandPool::Blocking});
}

}  // namespace vornic
