/*
 * Fetches the text recognised in a stored clip and writes it to the clipboard.
 */
#include "paste/recognized_text.hpp"

#include "clipboard/self_write.hpp"
#include "history/clip_hash.hpp"
#include "history/clip_recognition.hpp"
#include "runtime/app_state.hpp"

namespace vornic {

Result<std::string> recognized_paste_text(AppState& state, int64_t id) {
    auto read = get_recognition(*state.history, id);
    if (!read) return fail(read.error());
    std::string text = read->codes.empty() ? read->text : read->codes.front();
    if (read->waiting || text.empty()) return fail(AppError::not_found());
    return text;
}

Status write_recognized_text(AppState& state, int64_t id) {
    auto text = recognized_paste_text(state, id);
    if (!text) return fail(text.error());
    // Marked before writing, with the hash of the same content as a text clip, so the resulting
    // clipboard change can be recognised as the program's own.
    mark_self_write(state, clip_hash(ClipContent{ClipText{*text}}), false);
    return state.services.clipboard_writer.write_text(*text);
}

}  // namespace vornic
