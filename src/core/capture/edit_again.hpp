#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "base/app_error.hpp"
#include "image/image.hpp"
#include "text/json.hpp"

namespace vornic {

struct AppState;

// The grey the frame of an edited screenshot has around its picture.
inline constexpr uint8_t kEditBackdrop = 0x20;

// What the overlay needs to open a screenshot again, read from its clip: the pixels to edit (the
// unannotated ones with their margin, or the composed picture when the clip keeps no parts it can read)
// and the document
// (null without one). `notice` says why a screenshot with parts opens as a plain image: "newer" (its
// document comes from a later version) or "unreadable".
struct EditOpening {
    RgbaImage pixels;
    Json document;
    std::optional<std::string> notice;
};

// NotFound for a clip that is no image; Io or Internal when its picture cannot be read.
Result<EditOpening> read_edit_opening(AppState& state, int64_t clip_id);

// Lays the picture on a frame of the monitor's size filled with the backdrop, at `at` when it fits there
// and moved inside (or cut at the right and bottom edges) when not; where it went, in frame pixels.
struct Placed {
    uint32_t x = 0, y = 0, width = 0, height = 0;
};
Placed place_on_frame(RgbaImage& frame, const RgbaImage& picture, uint32_t at_x, uint32_t at_y);

// Opens the overlay over the monitor under the pointer with the clip's picture at its physical size and
// its annotations to edit; the overlay commits a new clip as a capture does. A capture on the screen is
// ended first. Runs on the blocking pool.
Status edit_clip_again(AppState& state, int64_t clip_id);

}  // namespace vornic
