/*
 * Brings the hotkey registrar in line with the given settings. Each shortcut that is set is
 * parsed, then registered with a handler that passes the press to spawn_action, so the action does
 * not run inside the registrar's callback. Parse and registration errors both name the accelerator
 * they came from.
 */
#include "shortcuts/apply_shortcuts.hpp"

#include <fmt/format.h>

#include <utility>

#include "app/app_state.hpp"
#include "shortcuts/accelerator.hpp"
#include "shortcuts/shortcut_action.hpp"
#include "shortcuts/spawn_action.hpp"

namespace vornic {

Status apply_shortcuts(AppState& state, const Shortcuts& shortcuts) {
    HotkeyRegistrar& registrar = state.services.hotkeys;
    if (auto cleared = registrar.unregister_all(); !cleared)
        return fail(AppError::shortcut_unavailable(cleared.error()));

    const std::pair<const std::optional<std::string>*, ShortcutAction> fields[] = {
        {&shortcuts.open_history, ShortcutAction::Popup},
        {&shortcuts.capture_region, ShortcutAction::Region},
        {&shortcuts.capture_fullscreen, ShortcutAction::Fullscreen},
    };
    for (const auto& [value, action] : fields) {
        if (!value->has_value()) continue;
        const std::string& accel = **value;
        // The parse is only a check, and the registrar gets the original text. For "Ctrl+" the
        // error carries the parser's own words: empty part after "Ctrl".
        if (auto parsed = parse_accelerator(accel); !parsed)
            return fail(AppError::shortcut_unavailable(fmt::format("{}: {}", accel, parsed.error())));
        // The handler keeps a reference to state, which must outlive the registration; the action
        // is copied.
        auto handler = [&state, action](HotkeyState key) {
            if (key == HotkeyState::Pressed) spawn_action(state, action);
        };
        if (auto registered = registrar.register_hotkey(accel, handler); !registered)
            return fail(AppError::shortcut_unavailable(fmt::format("{}: {}", accel, registered.error())));
    }
    return {};
}

}  // namespace vornic
