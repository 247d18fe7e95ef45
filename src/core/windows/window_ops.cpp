/*
 * Closes or reveals a window by its label through the shell kept in the application state.
 */
#include "windows/window_ops.hpp"

#include <string>

#include "runtime/app_state.hpp"

namespace vornic {

void close_window(AppState& state, std::string_view label) {
    auto& shell = state.services.shell;
    const std::string name(label);
    if (shell.window_exists(name)) shell.destroy(name);
}

Status window_ready(AppState& state, std::string_view label) {
    auto& shell = state.services.shell;
    const std::string name(label);
    if (auto done = shell.show(name); !done) return fail(AppError::internal(done.error()));
    // Tried only after a successful show; an error here leaves the window as show left it, since
    // nothing hides it again.
    if (auto done = shell.focus(name); !done) return fail(AppError::internal(done.error()));
    return {};
}

}  // namespace vornic
