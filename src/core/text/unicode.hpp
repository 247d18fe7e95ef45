#pragma once

#include <string>
#include <string_view>

namespace vornic {

// Full Unicode lower-casing, code point by code point (a few characters become two); broken UTF-8
// sequences become U+FFFD.
std::string unicode_lowercase(std::string_view s);

// The White_Space property: tab to carriage return, space, U+0085, U+00A0, U+1680, U+2000..U+200A,
// U+2028, U+2029, U+202F, U+205F, U+3000.
bool is_unicode_white_space(char32_t cp);

// True when the text has something besides Unicode white space; a broken sequence counts as something.
bool has_visible_text(std::string_view text);

}  // namespace vornic
