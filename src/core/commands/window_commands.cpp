/*
 * Registers two commands through which a page acts on windows: one on its own window, the other on
 * the popup, whichever page calls.
 */
#include "commands/window_commands.hpp"

#include "commands/dispatcher.hpp"
#include "runtime/app_state.hpp"
#include "windows/window_labels.hpp"
#include "windows/window_ops.hpp"

namespace vornic {

void register_window_commands(Dispatcher& d, AppState& state) {
    d.add({.name = "window_ready", .args = {}, .body = [&state](const Invocation& inv) -> Result<Json> {
               // The label comes from the invocation and not from an argument, so a page cannot
               // name another window.
               if (auto shown = window_ready(state, inv.window_label()); !shown) return fail(shown.error());
               return Json();
           }});
    d.add({.name = "popup_close", .args = {}, .body = [&state](const Invocation&) -> Result<Json> {
               close_window(state, kPopupLabel);
               return Json();
           }});
}

}  // namespace vornic
