#include "windows/settings_window.hpp"

#include <string>

#include "runtime/app_state.hpp"
#include "windows/window_labels.hpp"

namespace vornic {

Status open_settings_window(AppState& state) {
    auto& shell = state.services.shell;
    const std::string label(kSettingsLabel);
    if (shell.window_exists(label)) {
        // Each step is best-effort: a window that cannot be restored may still be shown or focused.
        shell.unminimise(label);
        shell.show(label);
        shell.focus(label);
        return {};
    }
    if (auto done = shell.create_window(label, WindowKind::Settings); !done)
        return fail(AppError::internal(done.error()));
    return {};
}

}  // namespace vornic
