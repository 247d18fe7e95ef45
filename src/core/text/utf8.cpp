/*
 * Builds all reading of UTF-8 on one strict decoder, decode_utf8. The other readers advance by the
 * length it returns, which is at least 1 even for broken bytes, so their loops end. append_utf8
 * goes the other way and can only write valid UTF-8.
 */
#include "text/utf8.hpp"

namespace vornic {

// The lead byte is read without a bounds check, so callers test pos against the size first.
Utf8Step decode_utf8(std::string_view s, size_t pos) {
    const auto byte = [&](size_t i) { return static_cast<unsigned char>(s[i]); };
    const unsigned char lead = byte(pos);
    if (lead < 0x80) return {lead, 1, true};
    size_t need = 0;
    char32_t cp = 0;
    // The range of the second byte excludes overlong forms, surrogates and values past U+10FFFF up front,
    // so a sequence is rejected at the first byte that cannot belong to it.
    unsigned char lo = 0x80, hi = 0xBF;
    // 0xC0 and 0xC1 could only start overlong forms, so they fall through to the invalid case.
    if (lead >= 0xC2 && lead <= 0xDF) {
        need = 1, cp = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        need = 2, cp = lead & 0x0F;
        if (lead == 0xE0) lo = 0xA0;
        if (lead == 0xED) hi = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        need = 3, cp = lead & 0x07;
        if (lead == 0xF0) lo = 0x90;
        if (lead == 0xF4) hi = 0x8F;
    } else {
        return {kReplacementCharacter, 1, false};
    }
    for (size_t k = 1; k <= need; ++k) {
        // Here k counts the bytes accepted so far; the offending byte is not included and is
        // decoded afresh. E2 41 gives length 1, and the next step reads 'A'.
        if (pos + k >= s.size()) return {kReplacementCharacter, k, false};
        const unsigned char b = byte(pos + k);
        if (k == 1 ? (b < lo || b > hi) : !is_utf8_continuation(static_cast<char>(b)))
            return {kReplacementCharacter, k, false};
        // E2 82 AC builds up as 0x2, 0x82, 0x20AC.
        cp = (cp << 6) | (b & 0x3F);
    }
    return {cp, need + 1, true};
}

char32_t next_code_point(std::string_view s, size_t& pos) {
    const Utf8Step step = decode_utf8(s, pos);
    pos += step.length;
    return step.code_point;
}

void append_utf8(std::string& out, char32_t cp) {
    // Must come before the branches: the four-byte form has no room for larger values.
    if ((cp >= 0xD800 && cp <= 0xDFFF) || cp > 0x10FFFF) cp = kReplacementCharacter;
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

bool is_valid_utf8(std::string_view s) {
    for (size_t pos = 0; pos < s.size();) {
        const Utf8Step step = decode_utf8(s, pos);
        if (!step.valid) return false;
        pos += step.length;
    }
    return true;
}

std::string to_valid_utf8(std::string_view s) {
    std::string out;
    out.reserve(s.size());
    for (size_t pos = 0; pos < s.size();) {
        const Utf8Step step = decode_utf8(s, pos);
        // The flag decides, not the code point, because a U+FFFD properly encoded in the input is
        // valid too.
        if (step.valid)
            out.append(s.substr(pos, step.length));
        else
            append_utf8(out, kReplacementCharacter);
        pos += step.length;
    }
    return out;
}

}  // namespace vornic
