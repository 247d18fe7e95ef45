#include "commands/folder_pick_command.hpp"

#include <system_error>

#include "capture/capture_output.hpp"
#include "commands/dispatcher.hpp"
#include "ports/folder_picker.hpp"
#include "runtime/app_state.hpp"
#include "text/utf8_path.hpp"

namespace vornic {

std::filesystem::path folder_pick_start(AppState& state) {
    auto pictures = state.services.folders.pictures();
    const auto folder = capture_save_folder(state.settings.snapshot().capture.save_dir,
                                            pictures ? std::optional(*pictures) : std::nullopt);
    if (!folder) return {};
    // A relative folder is taken as written; only its existing part is looked for.
    for (std::filesystem::path at = *folder; !at.empty(); at = at.parent_path()) {
        std::error_code ec;
        if (std::filesystem::is_directory(at, ec)) return at;
        if (at == at.parent_path()) break;
    }
    return {};
}

Result<Json> settings_pick_folder(AppState& state, FolderPicker& picker) {
    auto picked = picker.pick_folder(folder_pick_start(state));
    if (!picked) return fail(AppError::internal(picked.error()));
    if (!*picked) return Json();
    // The settings keep the folder as UTF-8 text: a name that does not survive that (on Linux a folder
    // named in a legacy encoding) would send the screenshots to another folder, so it is refused.
    const std::string text = path_to_valid_utf8(**picked);
    std::error_code ec;
    if (!std::filesystem::is_directory(path_from_utf8(text), ec))
        return fail(AppError::internal("the chosen folder cannot be kept in the settings: " + text));
    return Json(text);
}

void register_folder_pick_command(Dispatcher& d, AppState& state, FolderPicker& picker) {
    d.add({.name = "settings_pick_folder",
           .args = {},
           .body = [&state, &picker](const Invocation&) { return settings_pick_folder(state, picker); },
           .pool = CommandPool::Blocking});
}

}  // namespace vornic
