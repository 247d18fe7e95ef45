#pragma once

#include <array>

#include "base/app_error.hpp"
#include "runtime/shortcut_board.hpp"
#include "settings/settings.hpp"
#include "text/json.hpp"

namespace vornic {

struct AppState;

// Replaces whatever the program had registered by the given set: unregisters all, then registers
// openHistory, captureRegion, captureFullscreen in that order. Every field is tried even when an
// earlier one fails, and what became of each is kept in the state's shortcut board. Each handler starts
// its action on a press and ignores releases.
//
// The result is the first failure. With `previous`, only a field whose text differs from it counts: a
// combination that was already held by another program does not fail a change of another field.
Status apply_shortcuts(AppState& state, const Shortcuts& shortcuts, const Shortcuts* previous = nullptr);

// Registers again the shortcuts that the system refused last time; the others stay as they are.
void retry_shortcuts(AppState& state);

// The board as the pages see it: one member per field, each {"chord", "state", "reason"}.
Json shortcut_board_json(const std::array<ShortcutStatus, 3>& fields);

}  // namespace vornic
