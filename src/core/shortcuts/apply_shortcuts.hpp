#pragma once

#include "base/app_error.hpp"
#include "settings/settings.hpp"

namespace vornic {

struct AppState;

// Replaces whatever the program had registered by the given set: unregisters all, then registers
// openHistory, captureRegion, captureFullscreen in that order and stops at the first failure (the ones
// registered before it stay). Each handler starts its action on a press and ignores releases.
Status apply_shortcuts(AppState& state, const Shortcuts& shortcuts);

}  // namespace vornic
