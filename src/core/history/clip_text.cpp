#include "history/clip_text.hpp"

#include <cstdint>

namespace vornic {
namespace {

constexpr uint32_t kInvalid = 0xFFFFFFFF;

bool is_continuation(unsigned char c) { return (c & 0xC0) == 0x80; }

// Decodes the scalar starting at text[pos]; kInvalid for a malformed sequence.
uint32_t decode_at(std::string_view text, size_t pos, size_t& len) {
    auto c = static_cast<unsigned char>(text[pos]);
    size_t need = c < 0x80 ? 0 : (c >> 5) == 0x6 ? 1 : (c >> 4) == 0xE ? 2 : (c >> 3) == 0x1E ? 3 : 4;
    len = 1;
    if (need == 0) return c;
    if (need == 4 || pos + need >= text.size()) return kInvalid;
    uint32_t cp = c & (0x3F >> need);
    for (size_t i = 1; i <= need; ++i) {
        auto cc = static_cast<unsigned char>(text[pos + i]);
        if (!is_continuation(cc)) return kInvalid;
        cp = (cp << 6) | (cc & 0x3F);
    }
    len = need + 1;
    return cp;
}

bool is_white_space(uint32_t cp) {
    return (cp >= 0x09 && cp <= 0x0D) || cp == 0x20 || cp == 0x85 || cp == 0xA0 || cp == 0x1680 ||
           (cp >= 0x2000 && cp <= 0x200A) || cp == 0x2028 || cp == 0x2029 || cp == 0x202F || cp == 0x205F ||
           cp == 0x3000;
}

}  // namespace

std::string_view trim_unicode_whitespace(std::string_view text) {
    size_t begin = 0;
    while (begin < text.size()) {
        size_t len = 1;
        if (!is_white_space(decode_at(text, begin, len))) break;
        begin += len;
    }
    size_t end = text.size();
    while (end > begin) {
        size_t start = end - 1;
        while (start > begin && is_continuation(static_cast<unsigned char>(text[start])))
            --start;
        size_t len = 1;
        uint32_t cp = decode_at(text, start, len);
        if (start + len != end || !is_white_space(cp)) break;
        end = start;
    }
    return text.substr(begin, end - begin);
}

std::string_view first_scalars(std::string_view text, size_t count) {
    size_t seen = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        if (is_continuation(static_cast<unsigned char>(text[i]))) continue;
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
