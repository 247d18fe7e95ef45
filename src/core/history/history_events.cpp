#include "history/history_events.hpp"

namespace vornic {

nlohmann::json history_added_payload(int64_t id) { return {{"reason", "added"}, {"id", id}}; }

nlohmann::json history_updated_payload(int64_t id) { return {{"reason", "updated"}, {"id", id}}; }

nlohmann::json history_cleared_payload() { return {{"reason", "cleared"}}; }

bool emit_history_changed(Shell& shell, const nlohmann::json& payload) {
    return shell.emit("history:changed", payload);
}

}  // namespace vornic
