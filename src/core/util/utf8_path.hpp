#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace vornic {

// Paths travel as UTF-8 text (clips, settings, results); these convert without the system code page.
inline std::filesystem::path path_from_utf8(std::string_view s) {
    return std::filesystem::path(std::u8string(s.begin(), s.end()));
}

inline std::string path_to_utf8(const std::filesystem::path& p) {
    const std::u8string u = p.u8string();
    return std::string(u.begin(), u.end());
}

}  // namespace vornic
