#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace vornic {

inline constexpr char32_t kReplacementCharacter = 0xFFFD;

// What one decoding step read. A valid sequence gives its scalar value and length. Bytes that start
// no valid sequence give U+FFFD with the length of the maximal invalid subpart: the longest start of a
// valid sequence found there, or one byte, so a repaired text holds one U+FFFD for each.
struct Utf8Step {
    char32_t code_point;
    size_t length;
    bool valid;
};

// Strict UTF-8 at pos (< s.size()): no overlong forms, no encoded surrogates, nothing above U+10FFFF.
Utf8Step decode_utf8(std::string_view s, size_t pos);

// decode_utf8 at pos, moving pos past what it read.
char32_t next_code_point(std::string_view s, size_t& pos);

// Appends the UTF-8 form of a code point (U+FFFD for surrogates and values past U+10FFFF).
void append_utf8(std::string& out, char32_t cp);

bool is_valid_utf8(std::string_view s);

// The text with each maximal invalid subpart replaced by U+FFFD; valid text comes back unchanged. Raw
// input quoted in messages, paths and answers stays valid text in logs and JSON this way.
std::string to_valid_utf8(std::string_view s);

// A byte that continues a sequence rather than starting a character.
constexpr bool is_utf8_continuation(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

}  // namespace vornic
