#pragma once

#include <cstdint>
#include <string>

#include "base/app_error.hpp"

namespace vornic {

struct AppState;

// What pasting an image clip's text puts on the clipboard: the content of its first QR code or
// barcode when it has one (a code is what its maker meant to be read), else the words read from it.
// NotFound for a clip that is not an image, is still waiting, or where nothing was read; Db.
Result<std::string> recognized_paste_text(AppState& state, int64_t id);

// Puts that text on the clipboard as the program's own write (it is not recorded as a new clip).
Status write_recognized_text(AppState& state, int64_t id);

}  // namespace vornic
