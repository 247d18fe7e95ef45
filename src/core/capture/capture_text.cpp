/*
 * Turns a captured region into clipboard text. The recogniser reads the picture in the languages
 * of the history settings, the result is reduced to one string, and that string is marked as the
 * program's own write before it reaches the clipboard.
 */
#include "capture/capture_text.hpp"

#include "clipboard/self_write.hpp"
#include "history/clip_hash.hpp"
#include "log/log_targets.hpp"
#include "runtime/app_state.hpp"

namespace vornic {

Status copy_capture_text(AppState& state, const RgbaImage& image) {
    if (!state.services.recognizer) return fail(AppError::internal("this build cannot read text in pictures"));
    const Settings settings = state.settings.snapshot();
    auto read = state.services.recognizer->recognize(image, settings.history.recognition_languages);
    // The engine's memory goes back at once: the next region may be long in coming.
    state.services.recognizer->release();
    if (!read) {
        state.services.log.warn(log_target::capture, "could not read the text of the region: {}", read.error());
        return fail(AppError::internal(read.error()));
    }
    // The first code wins over words: a picture with a QR code and a caption yields only the
    // code's content.
    const std::string text = read->codes.empty() ? read->text : read->codes.front();
    if (text.empty()) {
        state.services.shell.notify("Tidak ada teks", "Tidak ada teks yang terbaca di area yang dipilih.", {});
        return fail(AppError::not_found());
    }
    // Marked before the write, so the mark is already in place when the clipboard changes.
    mark_self_write(state, clip_hash(ClipContent{ClipText{text}}), false);
    return state.services.clipboard_writer.write_text(text);
}

}  // namespace vornic
