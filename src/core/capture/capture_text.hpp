#pragma once

#include "base/app_error.hpp"
#include "image/image.hpp"

namespace vornic {

struct AppState;

// "Copy text" of a region: the picture is read on the spot and its words (or, when it holds a QR
// code or barcode, that code's content) go on the clipboard as the program's own write. The
// picture itself is neither copied, saved nor recorded. When nothing could be read the user is told
// (the overlay has closed) and the result is NotFound; Internal when the program has no recogniser
// or it fails.
Status copy_capture_text(AppState& state, const RgbaImage& image);

}  // namespace vornic
