#pragma once

#include <string>
#include <string_view>

// Case mapping of the ASCII letters alone, for names and protocol text that compare without case
// (executable names, header names, accelerator names, SQL LIKE). Every other byte or code point
// stays as it is.
namespace vornic {

template <typename Char>
constexpr Char ascii_lower(Char c) {
    return c >= Char('A') && c <= Char('Z') ? Char(c + ('a' - 'A')) : c;
}

template <typename Char>
constexpr Char ascii_upper(Char c) {
    return c >= Char('a') && c <= Char('z') ? Char(c - ('a' - 'A')) : c;
}

std::string ascii_lowercase(std::string_view s);

// Equal when compared without ASCII case.
bool ascii_iequal(std::string_view a, std::string_view b);

}  // namespace vornic
