/*
 * Puts the clipboard history's commands on the dispatcher. Most bodies take the same path:
 * store_of yields the open store or an error, a history function does the work on that store, and
 * its result becomes JSON or the command's error. history_activate takes the whole state instead,
 * and it is the one command here that names the blocking pool.
 */
#include "commands/history_commands.hpp"

#include "commands/dispatcher.hpp"
#include "history/history_queries.hpp"
#include "history/history_store.hpp"
#include "paste/history_activate.hpp"
#include "runtime/app_state.hpp"

namespace vornic {
namespace {

// The settings page offers this many of the programs recently seen as sources.
constexpr uint32_t kSourcesShown = 20;

// The store is opened before any command can arrive; a missing one is a broken start-up, not a crash.
Result<HistoryStore*> store_of(AppState& state) {
    if (!state.history) return fail(AppError::internal("history store is not open"));
    return state.history.get();
}

// Turns the outcome of an action that yields no value into a command's answer: null on success,
// else the action's error.
Result<Json> null_or_error(const Status& status) {
    if (!status) return fail(status.error());
    return Json();
}

}  // namespace

// The bodies keep a reference to state and run long after this function has returned, so state
// must outlive the last command.
void register_history_commands(Dispatcher& d, AppState& state) {
    d.add({.name = "history_list",
           .args = {{"query", ArgType::OptString}, {"offset", ArgType::U32}, {"limit", ArgType::U32}},
           .body = [&state](const Invocation& inv) -> Result<Json> {
               auto store = store_of(state);
               // This tests the Result, not the pointer in it. store_of succeeds only with a store
               // that is set, so **store needs no further check.
               if (!store) return fail(store.error());
               // Images say they wait for their words only while something reads them.
               const bool recognition_on = state.recognition && state.settings.snapshot().history.recognize_text;
               return history_list(**store, inv.opt_string("query"), inv.u32("offset"), inv.u32("limit"),
                                   recognition_on);
           }});
    d.add({.name = "history_sources", .args = {}, .body = [&state](const Invocation&) -> Result<Json> {
               auto store = store_of(state);
               if (!store) return fail(store.error());
               auto sources = history_sources(**store, kSourcesShown);
               if (!sources) return fail(sources.error());
               // Made an array from the start, so that no sources answer an empty list; a plain
               // Json would answer null.
               Json out = Json::array();
               for (auto& s : *sources)
                   out.push_back(std::move(s));
               return out;
           }});
    d.add({.name = "history_get_text",
           .args = {{"id", ArgType::I64}},
           .body = [&state](const Invocation& inv) -> Result<Json> {
               auto store = store_of(state);
               if (!store) return fail(store.error());
               auto text = history_get_text(**store, inv.i64("id"));
               if (!text) return fail(text.error());
               // The text is moved, since a clip can be long and the local is not used again.
               return Json(std::move(*text));
           }});
    d.add({.name = "history_set_pinned",
           .args = {{"id", ArgType::I64}, {"pinned", ArgType::Bool}},
           .body = [&state](const Invocation& inv) -> Result<Json> {
               auto store = store_of(state);
               if (!store) return fail(store.error());
               return null_or_error(history_set_pinned(**store, inv.i64("id"), inv.boolean("pinned")));
           }});
    d.add({.name = "history_delete",
           .args = {{"id", ArgType::I64}},
           .body = [&state](const Invocation& inv) -> Result<Json> {
               auto store = store_of(state);
               if (!store) return fail(store.error());
               return null_or_error(history_delete(**store, inv.i64("id")));
           }});
    d.add({.name = "history_clear",
           .args = {{"keepPinned", ArgType::Bool}},
           .body = [&state](const Invocation& inv) -> Result<Json> {
               auto store = store_of(state);
               if (!store) return fail(store.error());
               // Clearing is handed the shell as well as the store, unlike the deletion of a
               // single clip.
               return null_or_error(history_clear(**store, state.services.shell, inv.boolean("keepPinned")));
           }});
    d.add({.name = "history_activate",
           .args = {{"id", ArgType::I64}, {"mode", ArgType::String}},
           .body = [&state](const Invocation& inv) -> Result<Json> {
               // There is no store_of here, as history_activate gets the state itself. The mode is
               // passed on as plain text, without a check at this point.
               return null_or_error(history_activate(state, inv.i64("id"), inv.string("mode")));
           },
           .pool = CommandPool::Blocking});
}

}  // namespace vornic
