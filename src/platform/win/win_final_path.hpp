#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace vornic {

// The final, normalised form of an existing file or folder (letter case as stored, junctions and
// links followed, no "\\?\" prefix): none when it cannot be opened or resolved. Paths longer than
// MAX_PATH are opened through the extended-length form.
std::optional<std::wstring> resolve_final_path(std::string_view utf8_path);

}  // namespace vornic
