#include "paste/history_activate.hpp"

#include <filesystem>
#include <memory>

#include "clipboard/clipboard_texts.hpp"
#include "clipboard/self_write.hpp"
#include "history/file_list.hpp"
#include "history/history_queries.hpp"
#include "history/history_store.hpp"
#include "image/png.hpp"
#include "paste/recognized_text.hpp"
#include "ports/paste_chord.hpp"
#include "runtime/app_state.hpp"
#include "text/utf8_path.hpp"
#include "util/file_io.hpp"
#include "windows/window_labels.hpp"
#include "windows/window_ops.hpp"

namespace vornic {
namespace {

// The stored PNG file's bytes, handed to the clipboard as they are.
Result<std::shared_ptr<const std::vector<uint8_t>>> read_clip_png(const HistoryStore& store, int64_t id) {
    auto bytes = read_file(clip_image_path(store, id));
    if (!bytes) return fail(bytes.error());
    return std::make_shared<const std::vector<uint8_t>>(std::move(*bytes));
}

// Files deleted since the copy are left out; with none left there is nothing to put there.
Status write_clip_files(ClipboardWriter& writer, const StoredClip& clip) {
    auto paths = parse_file_list(clip.text.value_or("[]"));
    if (!paths) return fail(AppError::internal(paths.error()));
    std::vector<std::string> existing;
    for (auto& p : *paths) {
        std::error_code ec;
        if (std::filesystem::exists(path_from_utf8(p), ec)) existing.push_back(std::move(p));
    }
    if (existing.empty()) return fail(clipboard_conversion_error());
    return writer.write_files(existing);
}

Status write_clip(AppState& state, const StoredClip& clip) {
    ClipboardWriter& writer = state.services.clipboard_writer;
    switch (clip.kind) {
        case ClipKind::Text:
            // A text copied with its HTML goes back with both, so rich editors keep its formatting.
            if (clip.html) return writer.write_text_and_html(clip.text.value_or(""), *clip.html);
            return writer.write_text(clip.text.value_or(""));
        case ClipKind::Files: return write_clip_files(writer, clip);
        case ClipKind::Image: {
            auto png = read_clip_png(*state.history, clip.id);
            if (!png) return fail(png.error());
            return writer.write_png(std::move(*png), nullptr);
        }
    }
    return fail(AppError::internal("unknown clip kind"));
}

void paste_into_target(AppState& state) {
    Input& input = state.services.input;
    std::vector<std::string> target_class;
    // Brought forward outside any lock: activation waits for the window manager.
    if (const auto target = state.paste_target.get(); target && *target != 0) {
        (void)input.set_foreground(*target);
        target_class = input.window_class(*target);
    }
    // Terminals paste with their own chord, some of them from the primary selection.
    const PasteMethod method = paste_method_for(target_class, state.settings.snapshot().history.paste_keys);
    if (method.set_primary) {
        if (auto shared = state.services.clipboard_writer.share_with_primary(); !shared)
            state.services.log.warn(log_target::commands, "the clip could not be put on the primary selection: {}",
                                    shared.error().message());
    }
    state.services.sleeper.sleep_ms(kPasteDelayMs);
    if (auto pasted = input.send_paste_chord(method.chord); !pasted)
        state.services.log.warn(log_target::commands, "auto-paste failed, clip is on the clipboard: {}",
                                pasted.error());
}

}  // namespace

Status history_activate(AppState& state, int64_t id, std::string_view mode) {
    if (mode == "text") {
        // An image's words (or its code) instead of the image.
        if (auto written = write_recognized_text(state, id); !written) return written;
    } else {
        auto clip = get_clip(*state.history, id);
        if (!clip) return fail(clip.error());
        mark_self_write(state, clip->hash, clip->kind == ClipKind::Image);
        if (auto written = write_clip(state, *clip); !written) return written;
    }
    if (auto touched = touch_clip(*state.history, id, state.services.clock.now_ms()); !touched) return touched;

    const bool paste = (mode == "paste" || mode == "text") && state.settings.snapshot().history.paste_on_select;
    close_window(state, kPopupLabel);
    if (paste) paste_into_target(state);
    return {};
}

}  // namespace vornic
