#pragma once

#include "base/app_error.hpp"
#include "util/json.hpp"

namespace vornic {

struct AppState;
class Dispatcher;

// Merges the patch into the current document, checks it, carries shortcut and login-item changes into
// the system, saves the file and only then replaces the document in memory and tells the pages.
// Every failure before the save leaves the document and the file unchanged.
Result<Json> settings_update(AppState& state, const Json& patch);

// Enables or disables the login item; a failure is only logged.
void set_launch_at_login(AppState& state, bool on);

// Opens the data directory in the system's file manager.
Status data_open_folder(AppState& state);

// settings_update and data_open_folder.
void register_settings_commands(Dispatcher& dispatcher, AppState& state);

}  // namespace vornic
