#include "windows/history_popup.hpp"

#include <atomic>
#include <memory>
#include <optional>
#include <string>

#include "executor/executor.hpp"
#include "runtime/app_state.hpp"
#include "windows/popup_placement.hpp"
#include "windows/window_labels.hpp"
#include "windows/window_ops.hpp"

namespace vornic {
namespace {

// Where the popup goes, or none when the pointer or a monitor cannot be found (the shell's own
// placement then stands).
std::optional<Point> popup_target(AppState& state) {
    auto& services = state.services;
    const auto pointer_read = services.screens.pointer_position();
    if (!pointer_read) return std::nullopt;
    const Point pointer = *pointer_read;
    auto monitor = services.screens.monitor_at(pointer);
    if (!monitor) monitor = services.screens.primary_monitor();
    if (!monitor) return std::nullopt;
    const PopupSize size = popup_physical_size(monitor->scale_factor.value_or(1.0));
    return popup_position(pointer, monitor->work_area, size);
}

void attach_focus_rule(AppState& state) {
    const std::string label(kPopupLabel);
    auto has_been_focused = std::make_shared<std::atomic<bool>>(false);
    state.services.shell.on_window_event(label, [&state, has_been_focused](WindowEvent event) {
        if (event == WindowEvent::FocusGained) {
            has_been_focused->store(true);
        } else if (event == WindowEvent::FocusLost && has_been_focused->load()) {
            // Window events arrive on the UI thread; the window is not destroyed from inside its own
            // event callback.
            state.services.executor.spawn([&state] { close_window(state, kPopupLabel); });
        }
    });
}

}  // namespace

Status toggle_history_popup(AppState& state) {
    auto& shell = state.services.shell;
    const std::string label(kPopupLabel);
    if (shell.window_exists(label)) {
        shell.destroy(label);
        return {};
    }

    // Taken before the popup exists, so this is the window the user was working in.
    state.paste_target.set(state.services.input.foreground_window());

    if (auto created = shell.create_window(label, WindowKind::Popup); !created)
        return fail(AppError::internal(created.error()));
    if (const auto target = popup_target(state)) shell.set_position(label, *target);
    attach_focus_rule(state);
    return {};
}

}  // namespace vornic
