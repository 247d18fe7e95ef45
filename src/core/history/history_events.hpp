#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "text/json.hpp"

#include "ports/shell.hpp"

namespace vornic {

// Payloads of "history:changed": {"reason": "added"|"updated", "id": id} or {"reason": "cleared"}.
Json history_added_payload(int64_t id);
Json history_updated_payload(int64_t id);
Json history_cleared_payload();
// Clips whose time was up were removed.
Json history_expired_payload();

// Sends "history:changed" with the payload to every page. False when the shell could not send it;
// callers ignore that, pages reload on the next change anyway.
bool emit_history_changed(Shell& shell, const Json& payload);

}  // namespace vornic
