#pragma once

#include "history/clip.hpp"
#include "runtime/app_state.hpp"

namespace vornic {

// Starts the recognition worker when the program has a recogniser: turned on or off as the settings
// say, reading in the languages they name at the time of each image, and announcing each image's
// words as an update of its clip. Logged when the thread cannot start.
void start_image_recognition(AppState& state);

// Hands a clip just recorded to the worker when it is a new image (a refreshed one already waits or
// has its words).
void queue_recognition(AppState& state, const RecordedClip& clip, ClipKind kind);

// Turns the worker on or off.
void set_image_recognition(AppState& state, bool enabled);

// Holds every recognition back for a second: a shortcut opens a window, and the opening gets the
// processors. A region's "copy text" asked for within that second waits for it too.
void hold_recognition_for_opening(AppState& state);

}  // namespace vornic
