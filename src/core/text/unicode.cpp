/*
 * Lower-cases UTF-8 text and tests it for white space, in both cases stepping through it with
 * next_code_point, which moves at least one byte even on broken input. Lower-casing asks ASCII
 * first, then the table of one-to-many mappings, then the table of runs; a code point found in
 * none is written back as it was.
 */
#include "text/unicode.hpp"

#include <algorithm>
#include <array>
#include <cstdint>
#include <iterator>

#include "text/ascii.hpp"
#include "text/utf8.hpp"

namespace vornic {
namespace {

// Covers count code points spaced stride apart, each lower-cased by adding delta: first 0x100,
// count 3, stride 2 means 0x100, 0x102 and 0x104, but not 0x101.
struct LowerRun {
    char32_t first;
    uint32_t count;
    int32_t delta;
    uint32_t stride;
};
// Unused places in lower hold 0, which the output loop skips.
struct LowerMulti {
    char32_t cp;
    std::array<char32_t, 3> lower;
};

#include "text/unicode_lower_table.inc"

}  // namespace

std::string unicode_lowercase(std::string_view s) {
    std::string out;
    out.reserve(s.size());
    size_t pos = 0;
    while (pos < s.size()) {
        char32_t cp = next_code_point(s, pos);
        if (cp < 0x80) {
            out.push_back(static_cast<char>(ascii_lower(cp)));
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
            // Cannot wrap, since the run found starts at or before cp. A cp between two strides or
            // past the run's end fails the test below and stays unchanged.
            const char32_t offset = cp - run->first;
            if (offset % run->stride == 0 && offset / run->stride < run->count) cp = char32_t(int32_t(cp) + run->delta);
        }
        append_utf8(out, cp);
    }
    return out;
}

bool is_unicode_white_space(char32_t cp) {
    return (cp >= 0x09 && cp <= 0x0D) || cp == 0x20 || cp == 0x85 || cp == 0xA0 || cp == 0x1680 ||
           (cp >= 0x2000 && cp <= 0x200A) || cp == 0x2028 || cp == 0x2029 || cp == 0x202F || cp == 0x205F ||
           cp == 0x3000;
}

bool has_visible_text(std::string_view text) {
    size_t pos = 0;
    while (pos < text.size())
        if (!is_unicode_white_space(next_code_point(text, pos))) return true;
    return false;
}

}  // namespace vornic
