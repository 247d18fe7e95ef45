#pragma once

#include "base/app_error.hpp"
#include "text/json.hpp"

namespace vornic {

struct AppState;

// Merges the patch into the current document, checks it, carries shortcut and login-item changes into
// the system, saves the file and only then replaces the document in memory and tells the pages.
// Every failure before the save leaves the document and the file unchanged.
Result<Json> settings_update(AppState& state, const Json& patch);

// Enables or disables the login item; a failure is only logged.
void set_launch_at_login(AppState& state, bool on);

}  // namespace vornic
