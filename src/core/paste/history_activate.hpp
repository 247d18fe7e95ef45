#pragma once

#include <cstdint>
#include <string_view>

#include "base/app_error.hpp"

namespace vornic {

struct AppState;

inline constexpr int64_t kPasteDelayMs = 80;

// Puts a clip back on the clipboard, makes it the most recently used one and closes the popup; in
// paste mode (with pasteOnSelect) it then brings the remembered window forward, waits 80 ms and sends
// the paste keystroke. In text mode an image clip's words or code (paste/recognized_text.hpp) are put
// there instead of the image, and pasted likewise. Errors before the time update leave the history
// unchanged and the popup open.
Status history_activate(AppState& state, int64_t id, std::string_view mode);

}  // namespace vornic
