/*
 * Removes expired clips from the history and clears them from the clipboard, on a background
 * thread that repeats the check at a fixed interval. Each pass deletes from the history first and
 * then compares the hashes of the deleted clips with what the clipboard holds. An atomic flag in
 * the state keeps the thread single, and the state's stop token ends it.
 */
#include "clipboard/clip_expiry.hpp"

#include <algorithm>

#include "clipboard/self_write.hpp"
#include "history/clip_hash.hpp"
#include "history/expire_secrets.hpp"
#include "history/history_events.hpp"
#include "runtime/app_state.hpp"

namespace vornic {

void expire_clips(AppState& state) {
    Logger& log = state.services.log;
    auto removed = remove_expired_clips(*state.history, state.services.clock.now_ms());
    if (!removed) {
        log.warn(log_target::clipboard, "could not remove expired clips: {}", removed.error().message());
        return;
    }
    if (removed->empty()) return;
    log.info(log_target::clipboard, "removed {} expired clips", removed->size());

    // Only a clipboard that still holds one of them is emptied: a newer copy of anything else stays.
    // A text is looked at first, then an image (a screenshot whose words held a secret).
    auto is_removed = [&](const Hash32& held) {
        return std::any_of(removed->begin(), removed->end(), [&](const ExpiredClip& c) { return c.hash == held; });
    };
    ClipboardReader& reader = state.services.clipboard_reader;
    bool holds_removed = false;
    if (auto text = reader.read_text(); text) holds_removed = is_removed(clip_hash(ClipText{*text}));
    // The image is also read when there was a text that did not match, within the size limit the
    // history settings give for images.
    if (!holds_removed)
        if (auto image = reader.read_image(state.settings.snapshot().history.max_image_bytes); image)
            holds_removed = is_removed(clip_hash(ClipContent{std::move(*image)}));
    if (holds_removed) {
        const std::string empty;
        // Marked before the write, because the clipboard watcher runs on its own thread and could
        // report the change before a later mark.
        mark_self_write(state, clip_hash(ClipText{empty}), false);
        if (auto ok = state.services.clipboard_writer.write_text(empty); !ok)
            log.warn(log_target::clipboard, "could not empty the clipboard of an expired clip: {}",
                     ok.error().message());
        else
            log.info(log_target::clipboard, "emptied the clipboard, which held an expired clip");
    }
    (void)emit_history_changed(state.services.shell, history_expired_payload());
}

void start_clip_expiry(AppState& state) {
    // The exchange lets one of several concurrent callers through; the others return at once.
    if (state.clip_expiry_started.exchange(true)) return;
    // The thread holds state by reference, so the state must outlive it.
    auto started = state.services.threads.spawn("clip-expiry", [&state, stop = state.stopping.get_token()] {
        state.services.threads.name_current("clip-expiry");
        while (!stop.stop_requested()) {
            state.services.sleeper.sleep_ms(kClipExpiryCheckMs);
            // Checked again because a stop may have come during the sleep; the history is then
            // left untouched.
            if (stop.stop_requested()) return;
            expire_clips(state);
        }
    });
    if (!started) {
        // Clears the flag so that a later call can try again.
        state.clip_expiry_started = false;
        state.services.log.error(log_target::clipboard, "could not start the clip expiry thread: {}", started.error());
    }
}

void start_clip_expiry_if_needed(AppState& state) {
    // With an expiry configured the thread starts without a history lookup.
    if (state.settings.snapshot().history.secret_expiry_minutes > 0) return start_clip_expiry(state);
    auto next = next_clip_expiry(*state.history);
    if (!next)
        state.services.log.warn(log_target::clipboard, "could not look for clips that expire: {}",
                                next.error().message());
    // Two layers: the lookup succeeded, and it found a removal time. A time still in the future
    // also starts the thread.
    if (next && *next) start_clip_expiry(state);
}

}  // namespace vornic
