#pragma once

#include <cstdint>

#include "base/app_error.hpp"

namespace vornic {

struct AppState;

// Creates the hidden overlay over a captured monitor (physical pixels). Destroying it by any path
// ends the capture session.
Status open_overlay_window(AppState& state, int32_t x, int32_t y, uint32_t width, uint32_t height);

}  // namespace vornic
