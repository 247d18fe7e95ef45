/*
 * Registers the command that tells the overlay's page whether to show its key panel, by taking a
 * turn from the shared key_panel_turns.
 */
#include "commands/key_panel_command.hpp"

#include "commands/dispatcher.hpp"
#include "runtime/app_state.hpp"

namespace vornic {

void register_key_panel_command(Dispatcher& d, AppState& state) {
    d.add({.name = "overlay_key_panel", .args = {}, .body = [&state](const Invocation&) -> Result<Json> {
               // Taking a turn also counts it, so this must run once for each opening.
               const auto turn = state.key_panel_turns.take();
               if (turn.write_error)
                   state.services.log.warn(log_target::capture, "could not keep the key panel's count: {}",
                                           *turn.write_error);
               return Json(turn.show);
           }});
}

}  // namespace vornic
