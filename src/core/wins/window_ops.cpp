/*
 * Closes or reveals a window by its label through the shell kept in the application state.
 */
#include <string>

#include "app/app_state.hpp"
#include "wins/windows.hpp"

namespace vornic {

void close_window(AppState& state, std::string_view label) {
    auto& shell = state.services.shell;
    const std::string name(label);
    if (shell.window_exists(name)) shell.destroy(name);
}

Status window_ready(AppState& state, std::string_view label) {
    auto& shell = state.services.shell;
    const std::string name(label);
    // A result that tests true carries the error here, so this branch is the failure path and
    // skips the focus step.
    if (auto error = shell.show(name)) return fail(AppError::internal(*error));
    if (auto error = shell.focus(name)) return fail(AppError::internal(*error));
    return {};
}

}  // namespace vornic
