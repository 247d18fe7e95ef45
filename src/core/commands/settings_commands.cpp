/*
 * Puts the commands for the settings, the data folder and the shortcuts' state on the dispatcher.
 * The bodies are thin: each passes the state to the function that does the work and makes the
 * command's answer from the outcome.
 */
#include "commands/settings_commands.hpp"

#include "commands/app_commands.hpp"
#include "commands/dispatcher.hpp"
#include "commands/settings_update.hpp"
#include "runtime/app_state.hpp"
#include "shortcuts/apply_shortcuts.hpp"

namespace vornic {

void register_settings_commands(Dispatcher& d, AppState& state) {
    d.add({.name = "settings_update", .args = {{"patch", ArgType::AnyJson}}, .body = [&state](const Invocation& inv) {
               // The patch may be any JSON; settings_update checks it, and its result is the
               // answer as it stands.
               return settings_update(state, inv.json("patch"));
           }});
    d.add({.name = "data_open_folder", .args = {}, .body = [&state](const Invocation&) -> Result<Json> {
               if (auto r = data_open_folder(state); !r) return fail(r.error());
               return Json();
           }});
    // The live state of the three shortcuts, and a second try of the ones the system refused.
    d.add({.name = "shortcuts_state", .args = {}, .body = [&state](const Invocation&) -> Result<Json> {
               return shortcut_board_json(state.shortcut_board.snapshot());
           }});
    d.add({.name = "shortcuts_retry", .args = {}, .body = [&state](const Invocation&) -> Result<Json> {
               retry_shortcuts(state);
               // Read after the retry, so that the answer can reflect it.
               return shortcut_board_json(state.shortcut_board.snapshot());
           }});
}

}  // namespace vornic
