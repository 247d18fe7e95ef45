/*
 * Describes the tray menu, hands it to the shell and carries out what the user picks. build_tray
 * registers a callback that passes the item's id and check state to on_tray_menu, which compares
 * the id with fixed strings. An id must therefore be spelled the same in tray_menu and in
 * on_tray_menu; one that matches no branch does nothing.
 */
#include "tray/tray.hpp"

#include "history/history_events.hpp"
#include "history/history_queries.hpp"
#include "runtime/app_state.hpp"
#include "shortcuts/spawn_action.hpp"
#include "windows/settings_window.hpp"

namespace vornic {

TrayMenu tray_menu() {
    using Kind = TrayMenuItem::Kind;
    return TrayMenu{std::string(kTrayTooltip),
                    {
                        {"history", Kind::Normal, "Buka history", false},
                        {"region", Kind::Normal, "Screenshot area", false},
                        {"fullscreen", Kind::Normal, "Screenshot fullscreen", false},
                        {"", Kind::Separator, "", false},
                        {"pause", Kind::Check, "Jeda rekam clipboard", false},
                        {"clear", Kind::Normal, "Hapus history (kecuali yang di-pin)", false},
                        {"settings", Kind::Normal, "Settings", false},
                        {"", Kind::Separator, "", false},
                        {"quit", Kind::Normal, "Keluar", false},
                    }};
}

Status build_tray(AppState& state) {
    // The callback keeps a reference to state, so state must outlive every menu click the shell
    // can still deliver.
    auto built = state.services.shell.build_tray(
        tray_menu(), [&state](const std::string& id, bool checked) { on_tray_menu(state, id, checked); });
    if (!built) return fail(AppError::internal(built.error()));
    return {};
}

void on_tray_menu(AppState& state, std::string_view id, bool checked) {
    Logger& log = state.services.log;
    if (id == "history") {
        spawn_action(state, ShortcutAction::Popup);
    } else if (id == "region") {
        spawn_action(state, ShortcutAction::Region);
    } else if (id == "fullscreen") {
        spawn_action(state, ShortcutAction::Fullscreen);
    } else if (id == "pause") {
        // Relaxed order makes the flag itself atomic but publishes nothing else: a reader that
        // sees the new value may not rely on other writes made before it.
        state.paused.store(checked, std::memory_order_relaxed);
    } else if (id == "clear") {
        // There is no caller to return an error to, so failures here and in the settings branch
        // end in the log.
        if (auto r = clear_history(*state.history, true); !r)
            log.error(log_target::tray, "clear history failed: {}", r.error().message());
        // Sent either way so an open popup reloads what is left.
        (void)emit_history_changed(state.services.shell, history_cleared_payload());
    } else if (id == "settings") {
        if (auto r = open_settings_window(state); !r)
            log.error(log_target::tray, "open settings failed: {}", r.error().message());
    } else if (id == "quit") {
        // Logged before exit is called, so the line does not depend on that call returning.
        log.info(log_target::tray, "quit chosen in the tray menu");
        state.services.shell.exit(0);
    }
}

}  // namespace vornic
