/*
 * Builds the change payloads in one place; those for added and updated clips carry an id, the
 * others only a reason.
 */
#include "history/history_events.hpp"

namespace vornic {

Json history_added_payload(int64_t id) { return {{"reason", "added"}, {"id", id}}; }

Json history_updated_payload(int64_t id) { return {{"reason", "updated"}, {"id", id}}; }

Json history_cleared_payload() { return {{"reason", "cleared"}}; }

Json history_expired_payload() { return {{"reason", "expired"}}; }

bool emit_history_changed(Shell& shell, const Json& payload) { return shell.emit("history:changed", payload); }

}  // namespace vornic
