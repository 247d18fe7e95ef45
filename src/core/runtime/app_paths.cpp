#include "runtime/app_paths.hpp"

namespace vornic {

Result<std::filesystem::path> resolve_data_dir(Folders& folders) {
    auto base = folders.local_data();
    if (!base) return fail(AppError::internal(base.error()));
    return *base / std::string(kAppIdentifier);
}

Result<std::filesystem::path> resolve_settings_path(Folders& folders) {
    auto base = folders.roaming_config();
    if (!base) return fail(AppError::internal(base.error()));
    return *base / std::string(kAppIdentifier) / "settings.json";
}

}  // namespace vornic
