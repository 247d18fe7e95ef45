#pragma once

#include <cstddef>
#include <string_view>

namespace vornic {

// The text without Unicode white space (the White_Space property: tab to carriage return, space,
// U+0085, U+00A0, U+1680, U+2000..U+200A, U+2028, U+2029, U+202F, U+205F, U+3000) at both ends.
std::string_view trim_unicode_whitespace(std::string_view text);

// The first `count` Unicode scalar values of UTF-8 text (an emoji counts as one), cut on a
// character boundary; the whole text when it is shorter.
std::string_view first_scalars(std::string_view text, size_t count);

// The last component of a path (Windows or POSIX separators), as a file list preview shows it.
// The whole path when it has no file-name part (a root, a drive, a share, or ending in "..").
std::string_view path_file_name(std::string_view path);

}  // namespace vornic
