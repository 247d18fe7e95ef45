/*
 * Turns a partial JSON patch into new settings. The patch is merged into the current document and
 * read back as typed settings, which are clamped and checked before anything outside is touched.
 * The snapshot taken at the start is the base of the merge and also tells which shortcuts and
 * switches changed, so that unchanged ones are left alone.
 */
#include "commands/settings_update.hpp"

#include <mutex>
#include <string_view>

#include "clipboard/clip_expiry.hpp"
#include "history/image_recognition.hpp"
#include "runtime/app_state.hpp"
#include "settings/merge_patch.hpp"
#include "settings/settings_file.hpp"
#include "settings/settings_json.hpp"
#include "settings/settings_limits.hpp"
#include "settings/settings_reader.hpp"
#include "shortcuts/apply_shortcuts.hpp"
#include "text/unicode.hpp"

namespace vornic {
namespace {

// The characters Windows does not allow in a file name; the two slashes would also split the name
// into folders.
constexpr std::string_view kForbiddenPatternChars = "\\/:*?\"<>|";

bool valid_file_name_pattern(const std::string& pattern) {
    return !pattern.empty() && pattern.find_first_of(kForbiddenPatternChars) == std::string::npos;
}

// The members a patch names, as section.member, for the log; values are left out (a folder or a
// program's name is the user's business).
std::string patched_members(const Json& patch) {
    // For {"history": {"a": 1, "b": 2}} this gives "history.a, history.b"; a patch that is no
    // object gives an empty text.
    std::string out;
    if (!patch.is_object()) return out;
    for (const auto& [section, members] : patch.items()) {
        if (members.is_object() && !members.empty()) {
            for (const auto& [member, value] : members.items())
                out += (out.empty() ? "" : ", ") + section + "." + member;
        } else {
            // A section that is empty or no object has no members to name, so {"general": null} is
            // logged as "general".
            out += (out.empty() ? "" : ", ") + section;
        }
    }
    return out;
}

// Compares the shortcuts in lower case, so "Ctrl+K" and "ctrl+k" clash. Unset ones are skipped, so
// several may be unset at once.
bool has_duplicate_shortcuts(const Shortcuts& s) {
    std::vector<std::string> seen;
    for (const auto* v : {&s.open_history, &s.capture_region, &s.capture_fullscreen}) {
        if (!v->has_value()) continue;
        std::string folded = unicode_lowercase(**v);
        for (const auto& other : seen)
            if (other == folded) return true;
        seen.push_back(std::move(folded));
    }
    return false;
}

}  // namespace

Result<Json> settings_update(AppState& state, const Json& patch) {
    const Settings old = state.settings.snapshot();

    Json merged = settings_to_json(old);
    merge_patch(merged, patch);

    auto read = read_settings(merged);
    if (!read) return fail(AppError::invalid_settings(read.error()));
    // The clamped copy is what gets checked, saved and returned, so the caller may get back other
    // limits than it sent.
    const Settings next = clamp_history_limits(*read);

    if (!valid_file_name_pattern(next.capture.file_name_pattern))
        return fail(AppError::invalid_settings("capture.fileNamePattern"));
    if (has_duplicate_shortcuts(next.shortcuts)) return fail(AppError::invalid_settings("shortcuts: duplicate"));

    if (next.shortcuts != old.shortcuts) {
        // When the new set fails, the old one is applied again. The outcome of that is dropped,
        // since the first error is the one to report.
        if (auto applied = apply_shortcuts(state, next.shortcuts, &old.shortcuts); !applied) {
            (void)apply_shortcuts(state, old.shortcuts);
            return fail(applied.error());
        }
    }
    if (next.general.launch_at_login != old.general.launch_at_login)
        set_launch_at_login(state, next.general.launch_at_login);

    if (auto saved = save_settings(state.settings_path, next); !saved) return fail(saved.error());

    state.settings.replace(next);
    // This runs on any update that leaves a positive expiry, not just on a change of it, so
    // start_clip_expiry has to bear repeated calls.
    if (next.history.secret_expiry_minutes > 0) start_clip_expiry(state);
    if (next.history.recognize_text != old.history.recognize_text)
        set_image_recognition(state, next.history.recognize_text);
    state.services.log.info(log_target::settings, "settings changed: {}", patched_members(patch));
    // The pages and the caller get the same full document, built from the saved settings and not
    // from the patch.
    Json doc = settings_to_json(next);
    (void)state.services.shell.emit("settings:changed", doc);
    return doc;
}

void set_launch_at_login(AppState& state, bool on) {
    if (auto changed = state.services.autostart.set_enabled(on); !changed)
        state.services.log.warn(log_target::app, "could not update autostart: {}", changed.error());
}

}  // namespace vornic
