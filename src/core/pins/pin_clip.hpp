#pragma once

#include <cstdint>
#include <optional>

#include "base/app_error.hpp"
#include "ports/pins.hpp"

namespace vornic {

struct AppState;

// How far from the pointer a pin opened from the popup is laid, in physical pixels.
inline constexpr int32_t kPinPointerGap = 16;

// Shows the image clip in a new pin at the place, or next to the pointer, and keeps the list of pins
// for the next start. NotFound for a clip that is no image; Internal without pins on this shell.
Result<int64_t> open_pin(AppState& state, int64_t clip, std::optional<PinPlace> place = std::nullopt);

// Carries out a pin's request: a move or a close is kept in the list; copy puts the clip on the
// clipboard, save writes its picture as a screenshot is saved, edit again opens it in the overlay.
// Runs on the blocking pool.
void handle_pin_event(AppState& state, const PinEvent& event);

// Takes the pins' events (the list follows them at once, in their order; the rest of each is handled on
// the blocking pool) and, when restore is on, shows again the
// pins the list kept whose clips still exist. Without pins on this shell it does nothing.
void start_pins(AppState& state, bool restore);

}  // namespace vornic
