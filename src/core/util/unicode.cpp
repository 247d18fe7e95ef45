#include "util/unicode.hpp"

#include <algorithm>
#include <array>
#include <iterator>

namespace vornic {
namespace {

// One run maps count code points spaced stride apart, each by adding delta: first 0x100, stride 2
// and count 3 would cover 0x100, 0x102 and 0x104 but not 0x101.
struct LowerRun {
    char32_t first;
    uint32_t count;
    int32_t delta;
    uint32_t stride;
};
struct LowerMulti {
    char32_t cp;
    std::array<char32_t, 3> lower;
};

#include "util/unicode_lower_table.inc"

}  // namespace

void append_utf8(std::string& out, char32_t cp) {
    if ((cp >= 0xD800 && cp <= 0xDFFF) || cp > 0x10FFFF) cp = 0xFFFD;
    if (cp < 0x80) {
        out.push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
}

char32_t next_code_point(std::string_view s, size_t& pos) {
    const auto b0 = static_cast<unsigned char>(s[pos]);
    if (b0 < 0x80) {
        ++pos;
        return b0;
    }
    size_t len = 0;
    char32_t cp = 0;
    char32_t min = 0;
    if ((b0 & 0xE0) == 0xC0) {
        len = 2, cp = b0 & 0x1F, min = 0x80;
    } else if ((b0 & 0xF0) == 0xE0) {
        len = 3, cp = b0 & 0x0F, min = 0x800;
    } else if ((b0 & 0xF8) == 0xF0) {
        len = 4, cp = b0 & 0x07, min = 0x10000;
    } else {
        ++pos;
        return 0xFFFD;
    }
    if (pos + len > s.size()) {
        ++pos;
        return 0xFFFD;
    }
    for (size_t i = 1; i < len; ++i) {
        const auto b = static_cast<unsigned char>(s[pos + i]);
        if ((b & 0xC0) != 0x80) {
            ++pos;
            return 0xFFFD;
        }
        cp = (cp << 6) | (b & 0x3F);
    }
    if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
        ++pos;
        return 0xFFFD;
    }
    pos += len;
    return cp;
}

bool is_valid_utf8(std::string_view s) {
    size_t pos = 0;
    while (pos < s.size()) {
        size_t before = pos;
        char32_t cp = next_code_point(s, pos);
        // A real U+FFFD is three bytes long; a replacement for a broken sequence consumed one.
        if (cp == 0xFFFD && pos - before != 3) return false;
    }
    return true;
}

std::string unicode_lowercase(std::string_view s) {
    std::string out;
    out.reserve(s.size());
    size_t pos = 0;
    while (pos < s.size()) {
        char32_t cp = next_code_point(s, pos);
        if (cp < 0x80) {
            out.push_back(static_cast<char>(cp >= 'A' && cp <= 'Z' ? cp + 32 : cp));
            continue;
        }
        auto multi = std::find_if(std::begin(kLowerMulti), std::end(kLowerMulti),
                                  [cp](const LowerMulti& m) { return m.cp == cp; });
        if (multi != std::end(kLowerMulti)) {
            for (char32_t l : multi->lower)
                if (l) append_utf8(out, l);
            continue;
        }
        // Runs are sorted by first code point; find the last run starting at or before cp.
        auto run = std::upper_bound(std::begin(kLowerRuns), std::end(kLowerRuns), cp,
                                    [](char32_t c, const LowerRun& r) { return c < r.first; });
        if (run != std::begin(kLowerRuns)) {
            --run;
            const char32_t offset = cp - run->first;
            if (offset % run->stride == 0 && offset / run->stride < run->count) cp = char32_t(int32_t(cp) + run->delta);
        }
        append_utf8(out, cp);
    }
    return out;
}

}  // namespace vornic
