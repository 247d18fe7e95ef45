/*
 * Cuts pieces out of texts and paths for previews and searches. Each function returns a view into
 * its argument, so the caller must keep that text alive.
 */
#include "history/clip_text.hpp"

#include "text/unicode.hpp"
#include "text/utf8.hpp"

namespace vornic {
namespace {

// A broken sequence is not white space, however it would decode leniently.
bool is_white_space_at(std::string_view text, size_t pos, size_t& len) {
    const Utf8Step step = decode_utf8(text, pos);
    len = step.length;
    return step.valid && is_unicode_white_space(step.code_point);
}

}  // namespace

std::string_view trim_unicode_whitespace(std::string_view text) {
    size_t begin = 0;
    size_t len = 0;
    while (begin < text.size() && is_white_space_at(text, begin, len))
        begin += len;
    size_t end = text.size();
    while (end > begin) {
        size_t start = end - 1;
        while (start > begin && is_utf8_continuation(text[start]))
            --start;
        // The character found must end exactly at end. For "a" and U+00A0 (61 C2 A0), start steps
        // back from 2 to 1, the length is 2, and end becomes 1. Stray continuation bytes fail this
        // test and stop the trimming.
        if (!is_white_space_at(text, start, len) || start + len != end) break;
        end = start;
    }
    return text.substr(begin, end - begin);
}

std::string_view first_scalars(std::string_view text, size_t count) {
    size_t seen = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        if (is_utf8_continuation(text[i])) continue;
        // The cut falls before the lead byte of the next character, so the continuation bytes of
        // the last one counted stay with it.
        if (seen == count) return text.substr(0, i);
        ++seen;
    }
    return text;
}

std::string_view path_file_name(std::string_view path) {
    auto is_sep = [](char c) { return c == '/' || c == '\\'; };
    size_t end = path.size();
    while (end > 0 && is_sep(path[end - 1]))
        --end;
    size_t start = end;
    while (start > 0 && !is_sep(path[start - 1]))
        --start;
    std::string_view name = path.substr(start, end - start);

    bool drive = name.size() == 2 && name[1] == ':' && start == 0;
    // \\server\share is the root of a share, not a file in it.
    size_t seps_before = 0;
    for (size_t i = 0; i < start; ++i)
        if (is_sep(path[i]) && (i == 0 || !is_sep(path[i - 1]))) ++seps_before;
    bool share_root = path.size() > 2 && is_sep(path[0]) && is_sep(path[1]) && seps_before <= 2;
    if (name.empty() || name == "." || name == ".." || drive || share_root) return path;
    // "C:name" names a file relative to the drive's current folder.
    if (start == 0 && name.size() > 2 && name[1] == ':') return name.substr(2);
    return name;
}

}  // namespace vornic
