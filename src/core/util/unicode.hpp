#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace vornic {

// Appends the UTF-8 form of a code point (U+FFFD for surrogates and values past U+10FFFF).
void append_utf8(std::string& out, char32_t cp);

// Decodes one code point at pos and advances pos; an invalid or truncated sequence yields U+FFFD and
// advances by one byte.
char32_t next_code_point(std::string_view s, size_t& pos);

bool is_valid_utf8(std::string_view s);

// Full Unicode lower-casing, code point by code point (a few characters become two).
std::string unicode_lowercase(std::string_view s);

}  // namespace vornic
