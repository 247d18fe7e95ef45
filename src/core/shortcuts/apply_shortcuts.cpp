#include "shortcuts/apply_shortcuts.hpp"

#include <fmt/format.h>

#include <optional>

#include "runtime/app_state.hpp"
#include "shortcuts/accelerator.hpp"
#include "shortcuts/shortcut_action.hpp"
#include "shortcuts/spawn_action.hpp"

namespace vornic {

namespace {

constexpr std::array<ShortcutAction, 3> kActions = {ShortcutAction::Popup, ShortcutAction::Region,
                                                    ShortcutAction::Fullscreen};

std::array<const std::optional<std::string>*, 3> field_values(const Shortcuts& s) {
    return {&s.open_history, &s.capture_region, &s.capture_fullscreen};
}

// Parses and registers one configured text; the board entry says what became of it.
ShortcutStatus register_one(AppState& state, const std::string& chord, ShortcutAction action) {
    ShortcutStatus status{.chord = chord};
    if (auto parsed = parse_accelerator(chord); !parsed) {
        status.live = ShortcutLive::Invalid;
        status.reason = parsed.error();
        return status;
    }
    auto handler = [&state, action](HotkeyState key) {
        if (key == HotkeyState::Pressed) spawn_action(state, action);
    };
    if (auto registered = state.services.hotkeys.register_hotkey(chord, handler); !registered) {
        status.live = ShortcutLive::Held;
        status.reason = registered.error();
        return status;
    }
    status.live = ShortcutLive::Active;
    return status;
}

bool failed(const ShortcutStatus& s) { return s.live == ShortcutLive::Held || s.live == ShortcutLive::Invalid; }

}  // namespace

Status apply_shortcuts(AppState& state, const Shortcuts& shortcuts, const Shortcuts* previous) {
    ShortcutBoard& board = state.shortcut_board;
    std::lock_guard lock(board.mutex);
    const auto values = field_values(shortcuts);

    if (auto cleared = state.services.hotkeys.unregister_all(); !cleared) {
        // What was registered before may or may not be left; nothing of the new set was tried.
        for (size_t i = 0; i < values.size(); ++i)
            board.fields[i] = {.chord = *values[i], .live = ShortcutLive::NotTried, .reason = cleared.error()};
        return fail(AppError::shortcut_unavailable(cleared.error()));
    }

    std::optional<AppError> first;
    for (size_t i = 0; i < values.size(); ++i) {
        const std::optional<std::string>& value = *values[i];
        if (!value) {
            board.fields[i] = {.chord = std::nullopt, .live = ShortcutLive::Off};
            continue;
        }
        board.fields[i] = register_one(state, *value, kActions[i]);
        const bool counts = !previous || *field_values(*previous)[i] != value;
        if (failed(board.fields[i]) && counts && !first)
            first = AppError::shortcut_unavailable(fmt::format("{}: {}", *value, board.fields[i].reason));
    }
    if (first) return fail(*first);
    return {};
}

void retry_shortcuts(AppState& state) {
    ShortcutBoard& board = state.shortcut_board;
    std::lock_guard lock(board.mutex);
    for (size_t i = 0; i < board.fields.size(); ++i) {
        ShortcutStatus& field = board.fields[i];
        if (field.live == ShortcutLive::Held && field.chord) field = register_one(state, *field.chord, kActions[i]);
    }
}

Json shortcut_board_json(const std::array<ShortcutStatus, 3>& fields) {
    Json out = Json::object();
    for (size_t i = 0; i < fields.size(); ++i) {
        Json entry = Json::object();
        entry["chord"] = fields[i].chord ? Json(*fields[i].chord) : Json();
        entry["state"] = std::string(shortcut_live_name(fields[i].live));
        entry["reason"] = fields[i].reason;
        out[kShortcutFieldNames[i]] = std::move(entry);
    }
    return out;
}

}  // namespace vornic
