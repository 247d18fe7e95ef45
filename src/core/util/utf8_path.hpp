#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>

#include "util/utf8.hpp"

namespace vornic {

// Paths travel as UTF-8 text (clips, settings, results); these convert without the system code page.
// Windows names paths in UTF-16, so text that is not UTF-8 cannot convert there: each invalid sequence
// then becomes U+FFFD instead of the conversion throwing. Elsewhere the bytes are the name, unchanged.
inline std::filesystem::path path_from_utf8(std::string_view s) {
    try {
        return std::filesystem::path(std::u8string(s.begin(), s.end()));
    } catch (const std::system_error&) {
        const std::string valid = to_valid_utf8(s);
        return std::filesystem::path(std::u8string(valid.begin(), valid.end()));
    }
}

inline std::string path_to_utf8(const std::filesystem::path& p) {
    const std::u8string u = p.u8string();
    return std::string(u.begin(), u.end());
}

// The path as valid UTF-8 for messages and answers. A name that is not UTF-8 (on Linux a folder named
// in a legacy encoding, such as a Latin-1 "Bilder" folder) keeps every valid character, and each
// invalid sequence becomes U+FFFD.
inline std::string path_to_valid_utf8(const std::filesystem::path& p) { return to_valid_utf8(path_to_utf8(p)); }

}  // namespace vornic
