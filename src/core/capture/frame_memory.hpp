#pragma once

namespace vornic {

struct AppState;

// Gives back the frame-sized memory kept for the next screenshot (the last frame's pixels, its BMP
// body, the grabber's shared segment) while no screenshot is in progress; false when one is, which
// keeps it. Called a moment after a window closed: at rest the program holds no frame.
bool give_back_frame_memory(AppState& state);

}  // namespace vornic
