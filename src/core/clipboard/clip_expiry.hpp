#pragma once

#include <cstdint>

namespace vornic {

struct AppState;

// How often the history is looked through for clips whose time is up: a secret set to go after N
// minutes is gone within this much of its time.
inline constexpr int64_t kClipExpiryCheckMs = 5000;

// Removes the clips whose time is up (history/expire_secrets.hpp) and, when the clipboard still holds
// one of them (the program's own paste of it, or the copy it was recorded from: the same content hash),
// empties the clipboard; a clipboard that holds something else is left alone. Tells the pages. Every
// failure is logged and swallowed.
void expire_clips(AppState& state);

// Starts the "clip-expiry" thread, once per state, which runs expire_clips every kClipExpiryCheckMs
// (on the Sleeper) until the state stops. Started only when something can expire: an expiry in the
// settings, or a clip in the history that has a removal time.
void start_clip_expiry(AppState& state);

// start_clip_expiry when the settings give masked secrets an expiry or a stored clip has one.
void start_clip_expiry_if_needed(AppState& state);

}  // namespace vornic
