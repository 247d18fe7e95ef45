/*
 * Puts the overlay on the screen through the shell: create, position, then size, where a failed
 * step returns the shell's text as an Internal error. Destroying the finished window empties the
 * session slot.
 */
#include "capture/capture_overlay.hpp"

#include <string>

#include "capture/cancel_capture.hpp"
#include "runtime/app_state.hpp"
#include "windows/window_labels.hpp"

namespace vornic {

Status open_overlay_window(AppState& state, int32_t x, int32_t y, uint32_t width, uint32_t height) {
    auto& shell = state.services.shell;
    const std::string label(kOverlayLabel);
    if (auto done = shell.create_window(label, WindowKind::Overlay); !done)
        return fail(AppError::internal(done.error()));
    if (auto done = shell.set_position(label, Point{x, y}); !done) return fail(AppError::internal(done.error()));
    // Without decorations the inner size is the whole window: it covers the captured monitor,
    // taskbar included.
    if (auto done = shell.set_inner_size(label, width, height); !done) return fail(AppError::internal(done.error()));
    // Attached last, so after an earlier failure no handler empties the slot and the caller has
    // to. The state is held by reference and must outlive the window.
    shell.on_window_event(label, [&state](WindowEvent event) {
        if (event == WindowEvent::Destroyed) clear_capture_session(state);
    });
    return {};
}

}  // namespace vornic
