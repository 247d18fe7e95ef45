/*
 * Empties the spare pixel and BMP buffers and the grabber's memory unless a capture session is
 * current.
 */
#include "capture/frame_memory.hpp"

#include "runtime/app_state.hpp"

namespace vornic {

bool give_back_frame_memory(AppState& state) {
    if (state.capture_session.current()) return false;
    state.spare_frame_pixels->clear();
    state.spare_frame_bmp->clear();
    state.services.grabber.give_back_memory();
    return true;
}

}  // namespace vornic
