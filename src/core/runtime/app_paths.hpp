#pragma once

#include <filesystem>
#include <string_view>

#include "base/app_error.hpp"
#include "ports/folders.hpp"

namespace vornic {

// The product name the shell gives the application.
inline constexpr std::string_view kProductName = "Vornic";
inline constexpr std::string_view kAppIdentifier = "com.vornic-app.desktop";
inline constexpr std::string_view kAppVersion = "0.1.0";

// The identifier's folder inside the per-user local application-data folder.
Result<std::filesystem::path> resolve_data_dir(Folders& folders);
// "settings.json" in the identifier's folder inside the per-user roaming folder.
Result<std::filesystem::path> resolve_settings_path(Folders& folders);

}  // namespace vornic
