#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vornic {

// A name with its trailing version taken off: a '-' or '_' followed by a number with optional dotted
// parts ("gimp-2.10", "xclip_2", "inkscape-1.2.2"), or a dotted number right after the name
// ("python3.11"). A bare number without a dot or separator stays, being part of many names ("x264",
// "mpg123"), and so does a name that would be left empty or that ends in letters ("KeePass.exe").
std::string name_without_version(std::string_view name);

// The names a copy's program goes by: the one shown as the clip's source, and all the ignore list is
// matched against.
struct SourceNames {
    // The window class (else the instance) without its version, as the desktop names the program
    // ("GIMP"); the executable's name when the window has no class; none when neither is known.
    std::optional<std::string> shown;
    // The executable's name, that name without its version, and the window's instance and class.
    std::vector<std::string> matched;
};
SourceNames source_names(const std::optional<std::string>& executable, const std::vector<std::string>& window_class);

// Whether any of the names equals an entry of the ignore list, ASCII letters compared without case.
bool is_ignored_source(const SourceNames& names, const std::vector<std::string>& ignored);

}  // namespace vornic
