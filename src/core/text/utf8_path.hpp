#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <type_traits>

#include "text/utf16.hpp"
#include "text/utf8.hpp"

namespace vornic {

// Paths travel as UTF-8 text (clips, settings, results); these convert without the system code page.
// Windows names files in UTF-16: there the conversion is the program's own, so text that is not UTF-8
// and a name holding an unpaired surrogate both give U+FFFD instead of an exception. On Linux a name is
// its bytes, passed through unchanged both ways.
inline constexpr bool kUtf16Paths = std::is_same_v<std::filesystem::path::value_type, wchar_t>;

inline std::filesystem::path path_from_utf8(std::string_view s) {
    if constexpr (kUtf16Paths) {
        const std::u16string wide = utf8_to_utf16(s);
        return std::filesystem::path::string_type(wide.begin(), wide.end());
    } else {
        return std::filesystem::path::string_type(s.begin(), s.end());
    }
}

inline std::string path_to_utf8(const std::filesystem::path& p) {
    const auto& name = p.native();
    if constexpr (kUtf16Paths)
        return utf16_to_utf8(std::u16string(name.begin(), name.end()));
    else
        return std::string(name.begin(), name.end());
}

// The path as valid UTF-8 for messages and answers. A name that is not UTF-8 (on Linux a folder named
// in a legacy encoding, such as a Latin-1 "Bilder" folder) keeps every valid character, and each
// invalid sequence becomes U+FFFD.
inline std::string path_to_valid_utf8(const std::filesystem::path& p) { return to_valid_utf8(path_to_utf8(p)); }

}  // namespace vornic
