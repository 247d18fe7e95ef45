/*
 * Checks and repairs UTF-8 text in one forward pass. Both public functions step through the bytes
 * with the same helper, so they agree on what is valid: is_utf8 stops at the first byte that
 * starts no valid sequence, while to_valid_utf8 substitutes that byte and goes on.
 */
#include "settings/utf8.hpp"

namespace vornic {
namespace {

// Length of the valid sequence that starts at s[i], or 0 when the byte there starts none.
size_t sequence_length(std::string_view s, size_t i) {
    const auto c = static_cast<unsigned char>(s[i]);
    if (c < 0x80) return 1;
    size_t len = 0;
    // Only the second byte's range ever narrows: after E0 it starts at A0, so the overlong E0 80
    // 80 is refused, and after ED it ends at 9F, which keeps surrogates out.
    unsigned char lo = 0x80, hi = 0xBF;
    if (c >= 0xC2 && c <= 0xDF) {
        len = 2;
    } else if (c >= 0xE0 && c <= 0xEF) {
        len = 3;
        if (c == 0xE0) lo = 0xA0;
        if (c == 0xED) hi = 0x9F;
    } else if (c >= 0xF0 && c <= 0xF4) {
        len = 4;
        if (c == 0xF0) lo = 0x90;
        if (c == 0xF4) hi = 0x8F;
    } else {
        return 0;
    }
    if (s.size() - i < len) return 0;
    for (size_t k = 1; k < len; ++k) {
        const auto b = static_cast<unsigned char>(s[i + k]);
        if (k == 1 ? (b < lo || b > hi) : (b < 0x80 || b > 0xBF)) return 0;
    }
    return len;
}

}  // namespace

bool is_utf8(std::string_view s) {
    for (size_t i = 0; i < s.size();) {
        const size_t n = sequence_length(s, i);
        if (n == 0) return false;
        i += n;
    }
    return true;
}

std::string to_valid_utf8(std::string_view s) {
    std::string out;
    out.reserve(s.size());
    for (size_t i = 0; i < s.size();) {
        const size_t n = sequence_length(s, i);
        if (n == 0) {
            out += "\xEF\xBF\xBD";
            // Moves on by one byte only, so a cut-off E2 82 before "A" gives two replacement
            // characters and keeps the "A".
            ++i;
        } else {
            out.append(s.substr(i, n));
            i += n;
        }
    }
    return out;
}

}  // namespace vornic
