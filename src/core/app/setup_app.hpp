#pragma once

#include <memory>

#include "base/app_error.hpp"
#include "runtime/services.hpp"

namespace vornic {

struct AppState;

// Builds everything the rest of the program shares, strictly in this order: the folders, the settings,
// the history store, AppState, the shortcuts, the login item, the tray and the clipboard threads.
// Only the folders, the history store and the tray can fail start-up; every other failure is logged.
Result<std::unique_ptr<AppState>> setup_app(Services services);

}  // namespace vornic
