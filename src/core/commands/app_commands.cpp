#include "commands/app_commands.hpp"

#include "commands/dispatcher.hpp"
#include "runtime/app_paths.hpp"
#include "runtime/app_state.hpp"
#include "settings/settings_json.hpp"

namespace vornic {

Json app_info(AppState& state) {
    Json info = Json::object();
    info["version"] = std::string(kAppVersion);
    info["os"] = std::string(state.services.os_name);
    info["paused"] = state.paused.load(std::memory_order_relaxed);
    return info;
}

Status data_open_folder(AppState& state) {
    if (auto opened = state.services.launcher.open_folder(state.data_dir); !opened)
        return fail(AppError::internal(opened.error()));
    return {};
}

void register_app_commands(Dispatcher& d, AppState& state) {
    d.add({.name = "settings_get", .args = {}, .body = [&state](const Invocation&) -> Result<Json> {
               return settings_to_json(state.settings.snapshot());
           }});
    d.add({.name = "app_info", .args = {}, .body = [&state](const Invocation&) -> Result<Json> {
               return app_info(state);
           }});
}

}  // namespace vornic
