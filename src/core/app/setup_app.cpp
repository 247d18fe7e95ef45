#include "app/setup_app.hpp"

#include "app/storage_fault.hpp"
#include "clipboard/clip_expiry.hpp"
#include "clipboard/clipboard_monitor.hpp"
#include "commands/settings_update.hpp"
#include "history/history_store.hpp"
#include "history/image_recognition.hpp"
#include "history/sweep_leftovers.hpp"
#include "runtime/app_paths.hpp"
#include "runtime/app_state.hpp"
#include "settings/settings_file.hpp"
#include "shortcuts/apply_shortcuts.hpp"
#include "shortcuts/shortcut_notice.hpp"
#include "text/utf8_path.hpp"
#include "tray/tray.hpp"

namespace vornic {

Result<std::unique_ptr<AppState>> setup_app(Services services) {
    auto data_dir = resolve_data_dir(services.folders);
    if (!data_dir) return fail(data_dir.error());
    auto settings_path = resolve_settings_path(services.folders);
    if (!settings_path) return fail(settings_path.error());

    LoadedSettings loaded = load_settings(*settings_path);
    if (loaded.invalid)
        services.log.warn(log_target::settings, "settings.json is invalid ({}); backing up and using defaults",
                          *loaded.invalid);
    Settings settings = loaded.settings;
    // The user turned the login item off in the system's own list of startup programs: the system will
    // not start the program, so the setting says so too (and turning it on again re-enables it there).
    if (settings.general.launch_at_login && services.autostart.disabled_by_user()) {
        services.log.info(log_target::app,
                          "the login item is turned off in the system's startup list; "
                          "launch at login follows it");
        settings.general.launch_at_login = false;
        if (auto saved = save_settings(*settings_path, settings); !saved)
            services.log.warn(log_target::settings, "could not save settings: {}", saved.error().message());
    }

    auto history = open_history_store(*data_dir);
    if (!history) return fail(history.error());
    if (const auto& kept = (*history)->kept_folder())
        services.log.warn(log_target::app, "history.db is new but image files were there; they are kept in {}",
                          path_to_valid_utf8(*data_dir / *kept));
    // A damaged page met later, while the program runs, is told to the user once.
    (*history)->on_damage(
        [&log = services.log, &shell = services.shell, db = *data_dir / "history.db"](const AppError& e) {
            log.error(log_target::app, "the history database is damaged: {}", e.message());
            const DamageNotice notice = history_damage_notice(db, e.message());
            shell.notify(notice.title, notice.text, {});  // told whatever the settings say of news
        });
    (*history)->on_busy_retry([&log = services.log](int attempt) {
        log.warn(log_target::app, "history.db is held by another program; trying again ({} of {})", attempt,
                 HistoryStore::kBusyAttempts);
    });
    // A process that ended while writing a clip leaves an image row without its files or files without
    // a row; they are cleared before anything reads the history.
    if (auto swept = sweep_leftovers(**history); !swept) {
        services.log.warn(log_target::app, "could not sweep unfinished clips: {}", swept.error().message());
    } else {
        if (swept->rows > 0 || swept->files > 0)
            services.log.info(log_target::app, "removed {} unfinished image clips and {} orphaned image files",
                              swept->rows, swept->files);
        if (swept->thumbs_made > 0)
            services.log.info(log_target::app, "made {} missing thumbnails again", swept->thumbs_made);
    }

    auto state = std::make_unique<AppState>(services, std::move(*history), *settings_path, *data_dir, settings);

    if (auto r = apply_shortcuts(*state, settings.shortcuts); !r)
        services.log.warn(log_target::app, "could not register shortcuts: {}", r.error().message());

    set_launch_at_login(*state, settings.general.launch_at_login);

    if (auto r = build_tray(*state); !r) return fail(r.error());

    // Told once, through the tray, at start: later changes are made on the settings page, which shows
    // the states itself.
    if (auto notice = shortcut_notice(state->shortcut_board.snapshot()))
        services.shell.notify(notice->title, notice->text, "");

    start_clipboard_monitor(*state);
    start_clip_expiry_if_needed(*state);
    start_image_recognition(*state);

    services.log.info(log_target::app, "Vornic started");
    return state;
}

}  // namespace vornic
