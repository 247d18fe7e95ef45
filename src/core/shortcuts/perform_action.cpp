#include "shortcuts/perform_action.hpp"

#include "capture/start_capture.hpp"
#include "history/image_recognition.hpp"
#include "windows/history_popup.hpp"

namespace vornic {

Status perform_action(AppState& state, ShortcutAction action) {
    hold_recognition_for_opening(state);
    switch (action) {
        case ShortcutAction::Popup: return toggle_history_popup(state);
        case ShortcutAction::Region: return start_capture(state, CaptureMode::Region);
        case ShortcutAction::Fullscreen: return start_capture(state, CaptureMode::Fullscreen);
    }
    return fail(AppError::internal("unknown action"));
}

}  // namespace vornic
