/*
 * Puts a stored clip back on the clipboard, marks it as just used, closes the popup and, if asked,
 * pastes into the window the user came from. history_activate drives the steps in order and stops
 * at the first error, so the popup is closed only after the clipboard write and the database
 * update succeed. The paste itself is best effort: its failure is logged, not returned. It sleeps
 * and touches files, so it belongs on the blocking pool.
 */
#include "commands/history_activate.hpp"

#include <fmt/format.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <mutex>

#include "app/app_state.hpp"
#include "clipboard/clipboard_texts.hpp"
#include "clipboard/self_write.hpp"
#include "commands/dispatcher.hpp"
#include "history/history_store.hpp"
#include "util/png.hpp"
#include "util/utf8_path.hpp"
#include "wins/windows.hpp"

namespace vornic {
namespace {

Result<std::vector<std::string>> parse_file_list(const std::optional<std::string>& stored) {
    // The last argument turns parse exceptions off, so bad text gives a discarded value, checked
    // next. An absent text reads as an empty list.
    Json list = Json::parse(stored.value_or("[]"), nullptr, false);
    if (list.is_discarded() || !list.is_array())
        return fail(AppError::internal("stored file list is not a JSON array"));
    std::vector<std::string> paths;
    for (const auto& p : list) {
        if (!p.is_string()) return fail(AppError::internal("stored file list holds a value that is not a string"));
        paths.push_back(p.get<std::string>());
    }
    return paths;
}

Result<RgbaImage> read_clip_image(const HistoryStore& store, int64_t id) {
    const auto path = clip_image_path(store, id);
    std::ifstream in(path, std::ios::binary);
    // Any failure to open is reported as a missing file, whatever the real cause was.
    if (!in) return fail(AppError::io(std::make_error_code(std::errc::no_such_file_or_directory), path.string()));
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad()) return fail(AppError::io(std::make_error_code(std::errc::io_error), path.string()));
    return decode_png(bytes);
}

// Dispatches on the stored kind, whose strings must match those clip_kind returns. An absent text
// is written as an empty string.
Status write_clip(AppState& state, const StoredClip& clip) {
    ClipboardWriter& writer = state.services.clipboard_writer;
    if (clip.kind == "text") return writer.write_text(clip.text.value_or(""));
    if (clip.kind == "files") {
        auto paths = parse_file_list(clip.text);
        if (!paths) return fail(paths.error());
        // Files deleted since the copy are left out; with none left there is nothing to put there.
        std::vector<std::string> existing;
        for (auto& p : *paths) {
            std::error_code ec;
            // The error_code overload keeps a path that cannot be queried from throwing; such a
            // path counts as missing.
            if (std::filesystem::exists(path_from_utf8(p), ec)) existing.push_back(std::move(p));
        }
        if (existing.empty()) return fail(clipboard_conversion_error());
        return writer.write_files(existing);
    }
    if (clip.kind == "image") {
        auto image = read_clip_image(*state.history, clip.id);
        if (!image) return fail(image.error());
        return writer.write_image(*image);
    }
    return fail(AppError::internal(fmt::format("unknown clip kind {}", clip.kind)));
}

Status touch_clip(AppState& state, int64_t id) {
    // Read before with_db, so the stored time does not include time spent getting to the database.
    const int64_t now = state.services.clock.now_ms();
    return state.history->with_db([&](SqliteDb& db) -> Status {
        auto stmt = db.prepare("UPDATE clips SET last_used_at = ?1 WHERE id = ?2");
        if (!stmt) return fail(stmt.error());
        if (auto r = (*stmt)->bind_int(1, now); !r) return r;
        if (auto r = (*stmt)->bind_int(2, id); !r) return r;
        return (*stmt)->run();
    });
}

void paste_into_target(AppState& state) {
    {
        // The lock covers only reading the target and raising its window; it is released before
        // the sleep so other threads need not wait for the delay.
        std::lock_guard lock(state.paste_target_mutex);
        if (state.paste_target && *state.paste_target != 0)
            (void)state.services.input.set_foreground(*state.paste_target);
    }
    // Gives the target window time to take the focus before the keys are sent.
    state.services.sleeper.sleep_ms(kPasteDelayMs);
    if (auto pasted = state.services.input.send_paste_chord(); !pasted)
        state.services.log.warn(log_target::commands, "auto-paste failed, clip is on the clipboard: {}",
                                pasted.error());
}

}  // namespace

Status history_activate(AppState& state, int64_t id, std::string_view mode) {
    auto clip = get_clip(*state.history, id);
    if (!clip) return fail(clip.error());

    // Must come before the write, because the clipboard change can be noticed by another thread as
    // soon as it happens. The flag tells whether the clip is an image.
    mark_self_write(state, clip->hash, clip->kind == "image");
    if (auto written = write_clip(state, *clip); !written) return written;
    if (auto touched = touch_clip(state, id); !touched) return touched;

    if (mode == "paste") {
        // With paste_on_select off, "paste" acts like any other mode: the clip is on the clipboard
        // and the popup closes.
        const bool paste = state.settings_snapshot().history.paste_on_select;
        // Closed before the paste, so that the popup does not hold the focus when the key chord
        // goes out.
        close_window(state, "popup");
        if (paste) paste_into_target(state);
    } else {
        close_window(state, "popup");
    }
    return {};
}

void register_activate_command(Dispatcher& d, AppState& state) {
    d.add({.name = "history_activate",
           .args = {{"id", ArgType::I64}, {"mode", ArgType::String}},
           .body = [&state](const Invocation& inv) -> Result<Json> {
               if (auto r = history_activate(state, inv.i64("id"), inv.string("mode")); !r) return fail(r.error());
               return Json();
           },
           .pool = CommandPool::Blocking});
}

}  // namespace vornic
