#pragma once

#include <filesystem>

#include "base/app_error.hpp"
#include "text/json.hpp"

namespace vornic {

struct AppState;
class Dispatcher;
class FolderPicker;

// Where the folder chooser opens: the save folder in force (the one set, else the default one), or
// its nearest parent that exists, since the default folder is made only by the first save. Empty when
// none is known.
std::filesystem::path folder_pick_start(AppState& state);

// Asks the user for the save folder: the chosen path as UTF-8 text, or null when they cancelled. The
// settings are not changed here: the page saves the choice as it saves a typed folder.
Result<Json> settings_pick_folder(AppState& state, FolderPicker& picker);

// settings_pick_folder, on the blocking pool: the chooser stays open as long as the user takes.
void register_folder_pick_command(Dispatcher& dispatcher, AppState& state, FolderPicker& picker);

}  // namespace vornic
