/*
 * Converts text between UTF-8 and UTF-16 one code point at a time. Broken input never stops a
 * conversion: decode errors arrive from next_code_point already as U+FFFD.
 */
#include "text/utf16.hpp"

#include "text/utf8.hpp"

namespace vornic {
namespace {

bool is_high_surrogate(char32_t unit) { return unit >= 0xD800 && unit <= 0xDBFF; }
bool is_low_surrogate(char32_t unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }

}  // namespace

std::u16string utf8_to_utf16(std::string_view text) {
    std::u16string out;
    out.reserve(text.size());
    for (size_t pos = 0; pos < text.size();) {
        char32_t cp = next_code_point(text, pos);
        if (cp < 0x10000) {
            out.push_back(static_cast<char16_t>(cp));
        } else {
            // U+1F600 leaves 0xF600: the upper ten bits, 0x3D, give 0xD83D and the lower ten,
            // 0x200, give 0xDE00.
            cp -= 0x10000;
            out.push_back(static_cast<char16_t>(0xD800 | (cp >> 10)));
            out.push_back(static_cast<char16_t>(0xDC00 | (cp & 0x3FF)));
        }
    }
    return out;
}

std::string utf16_to_utf8(std::u16string_view text) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        const char32_t unit = text[i];
        // The size test must come before text[i + 1] is read. A high surrogate without its partner
        // uses up only itself, so the next unit is still examined.
        if (is_high_surrogate(unit) && i + 1 < text.size() && is_low_surrogate(text[i + 1])) {
            append_utf8(out, 0x10000 + ((unit - 0xD800) << 10) + (text[i + 1] - 0xDC00));
            ++i;
        } else {
            // append_utf8 turns a lone surrogate into U+FFFD.
            append_utf8(out, unit);
        }
    }
    return out;
}

}  // namespace vornic
